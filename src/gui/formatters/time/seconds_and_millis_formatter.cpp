/*
 * Raises 2 to the voltage and picks the unit by size: -1 V gives 500 ms.
 */
#include "gui/formatters/time/seconds_and_millis_formatter.h"

#include "gui/formatters/number_format.h"

#include <cmath>

namespace VoltariumGUI
{

std::string SecondsAndMillisFormatter::Format(double value, double /*position*/) const
{
    const float seconds = std::exp2(static_cast<float>(value));
    // The unit is chosen before rounding, so 0.9999 seconds reads as 1000 ms.
    if (seconds >= 1.0f)
    {
        return FormatSignificantDigits(static_cast<double>(seconds), 3, 2) + " s";
    }
    return FormatSignificantDigits(static_cast<double>(seconds) * 1000.0, 3, 2) + " ms";
}

} // namespace VoltariumGUI
