#include "modules/panels/slope_formatter.h"

#include "gui/formatters/number_format.h"
#include "gui/formatters/number_text.h"

namespace VoltariumGUI
{

std::string SlopeFormatter::Format(double value, double /*position*/) const
{
    // Each volt moves the blend 0.3 of a stage, and each stage is 6 dB per octave.
    return FormatSignificantDigits(value * 0.3 * 6.0 + 6.0, 3, 1) + kThinSpace + "dB/oct";
}

} // namespace VoltariumGUI
