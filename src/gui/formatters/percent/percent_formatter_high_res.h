#pragma once

#include "gui/formatters/number_format.h"
#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A linear voltage as a percentage with three significant digits and at most two decimals, for fine amounts:
    with LinearScale<5, 1>, 2.5 V is "50.0%", 0.05 V "1.00%", 5 V "100%". */
template <class Scale>
class PercentFormatterHighRes : public ValueFormatter
{
public:
    std::string Format(double value, double /*position*/) const override
    {
        const double percent = static_cast<double>(static_cast<float>(value) * Scale::kUnitsPerVolt) * 100.0;
        return FormatSignificantDigits(percent, 3, 2) + "%";
    }
    float GetWidthInCharacters() const override { return 6.0f; }
};

} // namespace VoltariumGUI
