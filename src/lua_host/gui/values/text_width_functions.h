#pragma once

#include <juce_graphics/juce_graphics.h>
#include <lua.hpp>

// The platformGUI text width functions, as lua_CFunctions.

namespace orx
{

/** The width of the text on one line in the font, in pixels: the font's height, horizontal scale and extra
    kerning included. */
float TextWidth(const juce::Font& font, const char* utf8Text);

/** getTextWidth{text = string, font = font} -> number; 0 unless both fields are given with those types. */
int GetTextWidth(lua_State* L);

/** getMultiTextWidth{font = font, text = {...}} -> array of the widths of the texts (strings or numbers); an empty
    array unless both fields are given. The length of the text table honours its `__len` metamethod. */
int GetMultiTextWidth(lua_State* L);

} // namespace orx
