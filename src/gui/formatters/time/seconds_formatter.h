#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** An exponential time voltage (0 V is one second, 1 V per doubling) in seconds with three significant digits:
    "1.00 s" at 0 V, "0.50 s" at -1 V. */
class SecondsFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 6.0f; }
};

} // namespace VoltariumGUI
