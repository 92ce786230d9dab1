/*
 * Takes the plus sign from the rounded text as well as the value, so an offset of 0.004 reads as
 * zero without a sign.
 */
#include "gui/formatters/pitch/linear_hertz_fine.h"

#include "gui/formatters/number_format.h"
#include "gui/formatters/number_text.h"

namespace VoltariumGUI
{

std::string LinearHertzFine::Format(double value, double /*position*/) const
{
    const std::string text = FormatFixed(value, 2);
    const char* sign = value > 0.0 && text != "0.00" ? "+" : "";
    return sign + text + kThinSpace + "Hz";
}

} // namespace VoltariumGUI
