/*
 * Doubles the tempo with each volt from 60 at 0 V, so -1 V gives 30.0.
 */
#include "gui/formatters/time/bpm_formatter.h"

#include "gui/formatters/number_text.h"

#include <cmath>

namespace VoltariumGUI
{

std::string BPMFormatter::Format(double value, double /*position*/) const
{
    return FixedNotation(std::exp2(value) * 60.0, 1) + kThinSpace + "BPM";
}

} // namespace VoltariumGUI
