/*
 * Ignores the value and scales the position by 100, so 0.25 reads "25%".
 */
#include "gui/formatters/plain/knob_percent_formatter2.h"

#include "gui/formatters/number_format.h"

namespace VoltariumGUI
{

std::string KnobPercentFormatter2::Format(double /*value*/, double position) const
{
    return FormatSignificantDigits(position * 100.0, 3, 0) + "%";
}

} // namespace VoltariumGUI
