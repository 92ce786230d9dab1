#pragma once

#include <lua.hpp>

// The platformGUI functions that make fonts and measure text. Each is a lua_CFunction; the platformGUI library
// puts them into its table. Fonts are font values (lua_font_value.h).
//
// Message thread, under the instance's Lua lock.

namespace orx
{

/** createFont([name, kind 1..3 or font file path], [style flags 0..7], [height = 15], [reference text]) -> font.
    With a reference text the height is the visible height of that text's glyph outlines. */
int CreateFont(lua_State* L);

/** createFontInPoints(font file path, points) -> font. A missing file raises "Font fil <path> does not exist.". */
int CreateFontInPoints(lua_State* L);

/** copyFontWithPoints(font, points) -> a copy of the font at that size in points. */
int CopyFontWithPoints(lua_State* L);

/** copyFontWithUnderline(font) -> a copy of the font, underlined. */
int CopyFontWithUnderline(lua_State* L);

/** getFontSizeInPoints(_, _, _, font) -> the font's height in points. Only the fourth argument is read. */
int GetFontSizeInPoints(lua_State* L);

/** measureText(text, width, justification 1..3, font, [ink bounds], [line height = 0]) -> right edge and bottom
    edge rounded to whole lines; or, with ink bounds, x, y, width and height of the glyph outlines. */
int MeasureText(lua_State* L);

} // namespace orx
