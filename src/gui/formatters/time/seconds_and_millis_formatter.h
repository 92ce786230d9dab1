#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** An exponential time voltage (0 V is one second) with three significant digits, in milliseconds below one
    second: "62.5 ms", "500 ms", "2.00 s". */
class SecondsAndMillisFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
