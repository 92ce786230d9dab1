/*
 * Scales volts by 20 × log10(2), the decibels in one doubling, so 2 V reads "12.0dB".
 */
#include "gui/formatters/level/decibels_exp_formatter.h"

#include "gui/formatters/number_format.h"

namespace VoltariumGUI
{

std::string DecibelsExpFormatter::Format(double value, double /*position*/) const
{
    return FormatDecibels(value * 6.0205999133);
}

} // namespace VoltariumGUI
