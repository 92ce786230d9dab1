/*
 * Turns numbers into text by choosing a count of decimals, leaving the rounding to FixedNotation
 * and tidying the string afterwards. FormatSignificantDigits derives the count from the magnitude.
 * FormatDecibels and FormatFixed start from a given count and correct the text, because a negative
 * zero or an extra digit shows up only after rounding.
 */
#include "gui/formatters/number_format.h"

#include "gui/formatters/number_text.h"

#include <algorithm>
#include <cmath>

namespace VoltariumGUI
{

std::string FormatSignificantDigits(double x, int significantDigits, std::uint64_t maximumDecimals)
{
    const double magnitude = std::fabs(x);
    // Half of the last printed decimal, as 0.5 × 10^-m.
    const double threshold = std::exp2(-static_cast<double>(maximumDecimals) * 3.321928094887362) * 0.5;
    if (std::isinf(x))
    {
        return FixedNotation(x, 0); // no digit count exists
    }
    // NaN fails this comparison as well and takes the zero text below.
    if (magnitude >= threshold)
    {
        // Digits before the point for |x| >= 1; 1 for 0.1..1, 0 for 0.01..0.1 and so on.
        const int digits = static_cast<int>(std::trunc(std::log10(magnitude))) + 1;
        // 12.5 has two digits before the point, so four significant digits leave two decimals;
        // 12345 has more digits than that and prints whole.
        int decimals = 0;
        if (significantDigits > digits)
        {
            const std::uint64_t wanted = static_cast<std::uint64_t>(significantDigits - digits);
            decimals = static_cast<int>(std::min(wanted, maximumDecimals));
        }
        return FixedNotation(x, decimals);
    }
    if (maximumDecimals > 0)
    {
        return "0." + std::string(static_cast<std::size_t>(maximumDecimals), '0');
    }
    return "0";
}

std::string FormatDecibels(double decibels)
{
    std::string text = FixedNotation(decibels, 1);
    if (decibels > -100.0 && decibels < 100.0)
    {
        // Only bites where rounding to one decimal reached ±100: "100.0" becomes "100".
        const std::size_t limit = text.starts_with('-') ? 5 : 4;
        if (text.size() > limit)
        {
            text.resize(limit);
            if (text.ends_with('.'))
            {
                text.pop_back();
            }
        }
    }
    // Small negatives such as -0.04 keep their sign through the rounding.
    if (text == "-0.0")
    {
        text = "0.0";
    }
    return text + "dB";
}

std::string FormatFixed(double x, int decimals)
{
    std::string text = FixedNotation(x, decimals);
    // Nothing but zeros and the point after the sign means the value rounded to zero; "-0.01"
    // keeps its sign.
    if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string::npos)
    {
        text.erase(0, 1);
    }
    return text;
}

} // namespace VoltariumGUI
