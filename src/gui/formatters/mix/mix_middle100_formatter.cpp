/*
 * Raises the right side by 20 per volt up to 5 V, then lowers the left side instead: 7.5 V gives
 * "50% / 100%".
 */
#include "gui/formatters/mix/mix_middle100_formatter.h"

#include "gui/formatters/mix/mix_ratio_text.h"

#include <algorithm>
#include <cmath>

namespace VoltariumGUI
{

std::string MixMiddle100Formatter::Format(double value, double /*position*/) const
{
    const double a = std::clamp(value, 0.0, 10.0);
    const double left = a >= 5.0 ? std::round(200.0 - 20.0 * a) : 100.0;
    const double right = a < 5.0 ? std::round(20.0 * a) : 100.0;
    return FormatMixRatio(left, right);
}

} // namespace VoltariumGUI
