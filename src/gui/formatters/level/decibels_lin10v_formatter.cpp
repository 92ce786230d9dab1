/*
 * Maps 10 V to a gain of 1 and leaves the logarithm to FormatLinearGainDecibels.
 */
#include "gui/formatters/level/decibels_lin10v_formatter.h"

namespace VoltariumGUI
{

std::string DecibelsLin10VFormatter::Format(double value, double /*position*/) const
{
    return FormatLinearGainDecibels(value * 0.1);
}

} // namespace VoltariumGUI
