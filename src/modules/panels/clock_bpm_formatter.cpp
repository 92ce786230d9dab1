/*
 * Turns a tempo voltage into BPM text as 60 * 2^value: -1 gives 30, 2 gives 240.
 */
#include "modules/panels/clock_bpm_formatter.h"

#include "gui/formatters/number_text.h"

#include <cmath>

namespace VoltariumGUI
{

std::string ClockBPMFormatter::Format(double value, double /*position*/) const
{
    return FixedNotation(60.0 * std::exp2(value), 0);
}

} // namespace VoltariumGUI
