/*
 * Keeps one side at 100 while the other falls by 20 per volt away from the middle: 2 V gives "60%
 * / 100%".
 */
#include "gui/formatters/mix/balance_middle100_formatter.h"

#include "gui/formatters/mix/mix_ratio_text.h"

#include <algorithm>
#include <cmath>

namespace VoltariumGUI
{

std::string BalanceMiddle100Formatter::Format(double value, double /*position*/) const
{
    const double a = std::clamp(value, -5.0, 5.0);
    const double left = a < 0.0 ? 100.0 : std::round(100.0 - 20.0 * a);
    const double right = a >= 0.0 ? 100.0 : std::round(20.0 * a + 100.0);
    return FormatMixRatio(left, right);
}

} // namespace VoltariumGUI
