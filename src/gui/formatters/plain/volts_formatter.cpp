/*
 * Appends the unit to FormatSignificantDigits, which drops decimals as the value grows: 123.456
 * reads "123.5V".
 */
#include "gui/formatters/plain/volts_formatter.h"

#include "gui/formatters/number_format.h"

namespace VoltariumGUI
{

std::string VoltsFormatter::Format(double value, double /*position*/) const
{
    return FormatSignificantDigits(value, 4, 3) + "V";
}

} // namespace VoltariumGUI
