/*
 * Multiplies the value by the panel's decibels per volt and formats the product: 2 V at 6.0206
 * gives 12.0412 dB before rounding.
 */
#include "modules/panels/decibels_custom_formatter.h"

#include "gui/formatters/number_format.h"

namespace VoltariumGUI
{

std::string DecibelsCustomFormatter::Format(double value, double /*position*/) const
{
    return FormatDecibels(value * _factor);
}

} // namespace VoltariumGUI
