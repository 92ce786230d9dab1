#pragma once

// The text of a host parameter's value in its units, as every format shows it: a step's name, or the number with
// fewer decimals as it grows (so that it fits a host's short field), without the unit, which hosts show apart.
// Header only, like the scale it reads.

#include "parameters/host_parameter_scale.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace kx4::parameters
{

/** "120.0", "-6.02", "-inf" (a fader at its floor), "1/16"; a period whatever the locale, never "-0.00". */
inline std::string UnitsText(const HostParameterScale& scale, const std::vector<std::string>& valueNames,
                             double normalised)
{
    const double units = scale.ToUnits(normalised);
    if (scale.IsStepped())
    {
        const auto step = static_cast<std::size_t>(units - scale.minimum);
        if (step < valueNames.size())
            return valueNames[step];
    }
    if (scale.taper == Taper::faderDecibels && units <= scale.minimum)
        return "-inf";
    const double magnitude = std::fabs(units);
    const int decimals = scale.IsStepped() ? 0 : magnitude < 10.0 ? 2 : magnitude < 1000.0 ? 1 : 0;
    char number[64];
    const auto written = std::to_chars(number, number + sizeof number - 1, units, std::chars_format::fixed, decimals);
    std::string text(number, written.ptr);
    if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

} // namespace kx4::parameters
