#pragma once

// Text as the program shows it. A name taken from a file's name need not be UTF-8: it keeps its bytes, so that the
// file is found again, and only what is drawn or said changes. Every list, bar and box of the program, and the
// scripts through orx.shownText, show a name so.

#include <lua.hpp>

#include <string>
#include <string_view>

namespace orx
{

/** The bytes as text to show: UTF-8 as it is, U+FFFD for each byte that is not part of a UTF-8 character. */
std::string TextAsShown(std::string_view bytes);

/** orx.shownText(text) -> the text as TextAsShown gives it. */
int LuaShownText(lua_State* L);

} // namespace orx
