#pragma once

// Number text of the Llon writer.

namespace orx::llon
{

// Room FormatNumber may need: sign, 17 digits, point, 'e', exponent sign and three digits, rounded up.
constexpr int kMaxNumberLength = 32;

// Writes a finite value so that it reads back as the same double, here, in Lua and with strtod: as printf's "%.15g"
// does in the "C" locale (nearest 15-digit decimal, ties to even; positional for decimal exponents -4 to 14, else
// d.ddde+XX; trailing zeros dropped; -0 kept) whenever that text reads back exactly, else as "%.16g", else as
// "%.17g", which always does. Returns the end. Integers and the usual magnitudes take an exact integer path, much
// faster than the general conversion.
char* FormatNumber(char* out, double value);

} // namespace orx::llon
