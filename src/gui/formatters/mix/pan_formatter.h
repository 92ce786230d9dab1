#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A pan voltage -5..5 V as a side and an amount: "Center", "50% Right", "100% Left". */
class PanFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 10.0f; }
};

} // namespace VoltariumGUI
