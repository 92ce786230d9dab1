/*
 * Shifts a macro knob's value down by 5 for its bipolar text: 7.5 reads "2.500V".
 */
#include "modules/panels/macro_bi_volts_formatter.h"

#include "gui/formatters/number_format.h"

namespace VoltariumGUI
{

std::string MacroBiVoltsFormatter::Format(double value, double /*position*/) const
{
    return FormatSignificantDigits(value - 5.0, 4, 3) + "V";
}

} // namespace VoltariumGUI
