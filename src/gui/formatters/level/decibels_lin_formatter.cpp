/*
 * Converts a gain through the natural logarithm, with 20 / ln(10) as the factor.
 */
#include "gui/formatters/level/decibels_lin_formatter.h"

#include "gui/formatters/number_format.h"
#include "gui/formatters/number_text.h"

#include <cmath>

namespace VoltariumGUI
{

std::string FormatLinearGainDecibels(double gain)
{
    if (gain > 0.0)
    {
        // 20 × log10(gain)
        return FormatDecibels(std::log(gain) * 8.685889638042577);
    }
    // Zero, negative and NaN gains end here, so the logarithm never sees them.
    return std::string("-\xE2\x88\x9E") + kThinSpace + "dB";
}

} // namespace VoltariumGUI
