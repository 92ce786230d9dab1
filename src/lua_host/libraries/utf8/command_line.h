#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orx::utf8
{

// Splits a command line into the program and its arguments without a shell: blanks (space, tab, newline) separate
// words; double quotes group text, in which \" and \\ stand for " and \; single quotes group text literally; a
// backslash outside quotes takes the next character literally. Quotes may occur inside a word ("a"b is ab); an
// empty pair of quotes is an empty word; an unterminated quote runs to the end. Nothing is expanded.
std::vector<std::string> SplitCommandLine(std::string_view line);

} // namespace orx::utf8
