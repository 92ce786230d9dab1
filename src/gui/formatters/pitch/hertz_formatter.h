#pragma once

#include "gui/formatters/number_text.h"
#include "gui/formatters/value_formatter.h"

#include <cmath>

namespace VoltariumGUI
{

/** A 1 V per octave voltage as a frequency, with fewer decimals as it grows: "261.63 Hz" at 0 V on the
    nd4::units::Hertz scale, "1.000 Hz" at 0 V on nd4::units::LowHertz, "10000 Hz" and up without decimals. The
    blank is a thin space. */
template <class Unit>
class HertzFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double /*position*/) const override
    {
        // In single precision, as the oscillators compute it.
        const float hertz = std::exp2(static_cast<float>(value)) * Unit::kHertzAtZeroVolts;
        int decimals = 0;
        if (hertz < 100.0f)
        {
            decimals = 3;
        }
        else if (hertz < 1000.0f)
        {
            decimals = 2;
        }
        else if (hertz < 10000.0f)
        {
            decimals = 1;
        }
        return FixedNotation(static_cast<double>(hertz), decimals) + kThinSpace + "Hz";
    }
    float GetWidthInCharacters() const override { return 9.0f; }
};

} // namespace VoltariumGUI
