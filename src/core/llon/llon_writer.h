#pragma once

// The Llon text writer behind Llon::Serialize.

#include "core/llon/llon.h"

#include <iosfwd>
#include <string>

namespace orx::llon
{

// Appends the text of value to out. In the pretty form each table item stands on its own line, indented by two
// spaces per level; in the compact form (for everything when compact is true, else for each table whose own flag
// is set, with everything inside it) nothing separates the items but commas. Key entries follow the array items in
// key order; entries whose value is nil are left out.
//
// Numbers take 15 significant digits as printf's %.15g writes them, or 16 or 17 where 15 would not read back as
// the same double (see FormatNumber); infinities and NaN are written 1/0, -1/0 and 0/0, which the reader and Lua
// both evaluate back. Strings are double-quoted with \000, \n, \r, \" and \\ escapes.
// Keys are bare identifiers unless they are empty, hold other bytes or are one of Lua's reserved words (and, end,
// nil, true, ...); those are written ["key"].
//
// With lenient false a kind outside 0-4, or tables nested deeper than Llon::kMaxDepth, throw std::runtime_error and
// leave the text written so far in out; with lenient true each is written as nil.
void WriteText(const Llon& value, std::string& out, bool lenient, bool compact);
// The same written through to a stream in chunks.
void WriteText(const Llon& value, std::ostream& out, bool lenient, bool compact);

} // namespace orx::llon
