#pragma once

#include <string>
#include <string_view>

// Text rules of the utf8 library.

namespace orx::utf8
{

// The text up to its first zero byte, with every ill-formed UTF-8 sequence (each maximal ill-formed part) replaced
// by U+FFFD: the same text a round trip through UTF-16 gives.
std::string Sanitize(std::string_view text);

// ASCII-only case mapping, as the "C" locale does it.
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

// Natural order: runs of decimal digits compare by value, everything else case-insensitively (ASCII). Equal texts,
// and texts that differ only in case or leading zeros, give false in both directions.
bool NaturalLess(std::string_view a, std::string_view b);

} // namespace orx::utf8
