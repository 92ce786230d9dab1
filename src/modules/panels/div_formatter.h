#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A clock's division switch position as the note value of one clock pulse: 0 to 6 read "1/4", "1/4T", "1/8",
    "1/8T", "1/16", "1/16T", "1/32"; any other value reads "?". */
class DivFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 5.0f; }
};

} // namespace VoltariumGUI
