/*
 * Splits a pan voltage into an amount, 20% per volt, and a side.
 */
#include "gui/formatters/mix/pan_formatter.h"

#include "gui/formatters/number_format.h"

#include <algorithm>
#include <cmath>

namespace VoltariumGUI
{

std::string PanFormatter::Format(double value, double /*position*/) const
{
    const double a = std::clamp(value, -5.0, 5.0);
    const std::string amount = FormatSignificantDigits(std::fabs(a) * 20.0, 3, 0);
    // Testing the rounded text makes 0.02 V, or 0.4%, read "Center" instead of "0% Right".
    if (amount == "0")
    {
        return "Center";
    }
    return amount + (a >= 0.0 ? "% Right" : "% Left");
}

} // namespace VoltariumGUI
