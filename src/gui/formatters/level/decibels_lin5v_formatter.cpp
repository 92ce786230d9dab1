/*
 * Maps 5 V to a gain of 1 before the shared decibel conversion.
 */
#include "gui/formatters/level/decibels_lin5v_formatter.h"

namespace VoltariumGUI
{

std::string DecibelsLin5VFormatter::Format(double value, double /*position*/) const
{
    return FormatLinearGainDecibels(value * 0.2);
}

} // namespace VoltariumGUI
