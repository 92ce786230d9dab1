#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** Volts with four significant digits and at most three decimals: "1.000V", "-2.500V", "12.50V". */
class VoltsFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
