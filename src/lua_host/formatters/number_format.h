#pragma once

#include <cstdint>

// The two number texts of the value formatters. Both write one zero-terminated text of at most size - 1 bytes
// (a longer text is cut), never allocate, and append the unit without a space: 440 in hertz is "440Hz".
//
// A number that rounds to zero never shows a minus sign (-0.004 with 2 decimals is "0.00"). Infinities print as
// "inf" and "-inf" and NaN as "nan", each followed by the unit.

namespace orx
{

/** x with `decimals` decimals (at most 3): 3.14159 with 2 gives "3.14", 2.999 gives "3.00". A null unit is
    empty. */
void FormatNumber(double x, char* buffer, std::uint64_t size, unsigned decimals, const char* unit);

/** x with `significantDigits` significant digits, but never more than 3 decimals and never fewer than the digits
    before the point: with 3 digits 440 gives "440", 1.2345 "1.23", 0.5 "0.500", 0.01234 "0.012", 9.9996 "10.0"
    and 99.95 "100". A null unit is empty. */
void FormatSignificant(double x, char* buffer, std::uint64_t size, unsigned significantDigits, const char* unit);

} // namespace orx
