#pragma once

#include "gui/formatters/number_text.h"
#include "gui/formatters/value_formatter.h"

#include <cmath>

namespace VoltariumGUI
{

/** A linear voltage as a whole percentage, rounded half away from zero. Scale is an nd4::units::LinearScale:
    with LinearScale<5, 1>, 5 V is "100%" and -2.5 V "-50%"; with LinearScale<5, 2>, 2.5 V is "100%". */
template <class Scale>
class PercentFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double /*position*/) const override
    {
        // The scale is applied in single precision, as the modules apply it.
        double percent = static_cast<double>(static_cast<float>(value) * Scale::kUnitsPerVolt) * 100.0;
        percent += value >= 0.0 ? 0.5 : -0.5;
        return IntegerText(std::trunc(percent)) + "%";
    }
    float GetWidthInCharacters() const override { return 5.0f; }
};

} // namespace VoltariumGUI
