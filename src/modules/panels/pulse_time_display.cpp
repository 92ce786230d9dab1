/*
 * Turns a length in octaves into text, with the unit chosen on each call.
 */
#include "modules/panels/pulse_time_display.h"

#include "core/shared_value.h"
#include "gui/formatters/number_format.h"

#include <cmath>

namespace VoltariumGUI
{

std::string PulseTimeDisplay::Format(double value, double /*position*/) const
{
    const double octaves = static_cast<double>(std::exp2(static_cast<float>(value)));
    // A value of 10 gives 1024: 1.024 ms, or 0.1024 s when on, before rounding.
    if (x100 != nullptr && Voltarium::LoadShared(*x100) > 2.0f)
        return FormatSignificantDigits(octaves * 0.0001, 3, 3) + " s";
    return FormatSignificantDigits(octaves * 0.001, 3, 2) + " ms";
}

} // namespace VoltariumGUI
