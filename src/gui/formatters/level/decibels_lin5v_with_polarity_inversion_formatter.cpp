/*
 * Formats the magnitude as a level and the sign as a suffix.
 */
#include "gui/formatters/level/decibels_lin5v_with_polarity_inversion_formatter.h"

#include <cmath>

namespace VoltariumGUI
{

std::string DecibelsLin5VWithPolarityInversionFormatter::Format(double value, double /*position*/) const
{
    std::string text = FormatLinearGainDecibels(std::fabs(value) * 0.2);
    // The negated comparison gives NaN the suffix too, while -0.0 stays without it.
    if (!(value >= 0.0))
    {
        text += " (inv)";
    }
    return text;
}

} // namespace VoltariumGUI
