/*
 * Turns an exponential voltage into seconds by raising two to it, so 3 V reads as eight seconds.
 */
#include "gui/formatters/time/seconds_formatter.h"

#include "gui/formatters/number_format.h"

#include <cmath>

namespace VoltariumGUI
{

std::string SecondsFormatter::Format(double value, double /*position*/) const
{
    return FormatSignificantDigits(static_cast<double>(std::exp2(static_cast<float>(value))), 3, 2) + " s";
}

} // namespace VoltariumGUI
