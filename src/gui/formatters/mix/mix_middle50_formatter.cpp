/*
 * Rounds only the right share and takes the left as its complement, so the pair adds up to 100:
 * 3.33 V gives "67% / 33%".
 */
#include "gui/formatters/mix/mix_middle50_formatter.h"

#include "gui/formatters/mix/mix_ratio_text.h"

#include <algorithm>
#include <cmath>

namespace VoltariumGUI
{

std::string MixMiddle50Formatter::Format(double value, double /*position*/) const
{
    const double right = std::round(std::clamp(value, 0.0, 10.0) * 10.0);
    return FormatMixRatio(100.0 - right, right);
}

} // namespace VoltariumGUI
