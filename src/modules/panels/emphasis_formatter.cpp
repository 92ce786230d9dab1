/*
 * Shows the resonance knob's volts times 0.4, so 5 V becomes a factor of 2.
 */
#include "modules/panels/emphasis_formatter.h"

#include "gui/formatters/number_format.h"

namespace VoltariumGUI
{

std::string EmphasisFormatter::Format(double value, double /*position*/) const
{
    return FormatSignificantDigits(0.4 * value, 3, 2);
}

} // namespace VoltariumGUI
