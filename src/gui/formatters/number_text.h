#pragma once

#include <string>

// Building blocks of the formatter texts: the classic-locale number output the formats are defined on, and the
// two special blanks of unit suffixes and note frames.

namespace VoltariumGUI
{

/** U+2009, between a number and its unit ("261.63 Hz"). */
inline constexpr const char* kThinSpace = "\xE2\x80\x89";
/** U+2002, pads the tuning-arrow frames of note names to one width. */
inline constexpr const char* kEnSpace = "\xE2\x80\x82";

/** x in fixed notation with the given decimals, classic locale, sign kept ("-0.00" stays). */
std::string FixedNotation(double x, int decimals);

/** An integral value as a whole number. Goes through an integer, so a negative zero prints as "0"; values beyond
    the integer range and non-finite ones print as the stream writes them. */
std::string IntegerText(double integral);

} // namespace VoltariumGUI
