#pragma once

#include <cstdint>
#include <string>

// Number formats shared by the formatter classes; panels call them directly for readouts of their own.

namespace VoltariumGUI
{

/** x with `significantDigits` significant digits but never more than `maximumDecimals` decimals, in fixed
    notation with its sign. Values smaller than half the last decimal print as "0." and `maximumDecimals` zeros
    (no sign), or "0" with no decimals: (12.5, 4, 3) gives "12.50", (0.05, 4, 3) "0.050", (62.5, 3, 2) "62.5". */
std::string FormatSignificantDigits(double x, int significantDigits, std::uint64_t maximumDecimals);

/** A decibel value with one decimal, cut to four significant characters below ±100 and followed by "dB":
    "-3.0dB", "0.0dB" (never "-0.0dB"), "100dB" for 99.96, "-120.0dB". */
std::string FormatDecibels(double decibels);

/** x in fixed notation with `decimals` decimals, without a negative zero ("-0.00" becomes "0.00"). */
std::string FormatFixed(double x, int decimals);

} // namespace VoltariumGUI
