#pragma once

#include "lua_host/gui/values/lua_font_value.h"

#include <juce_graphics/juce_graphics.h>

// Where script fonts come from: a typeface name with style flags, or a font file.

namespace orx
{

/** The font of that typeface at the height with the style flags (bold 1, italic 2, underlined 4); the offset is
    computed at that height. */
LuaFontRecord MakeFontFromTypefaceName(const juce::String& name, float height, int styleFlags);

/** The typeface of the font file at the framework's default height, its offset computed there, then set to the
    requested height. A file that cannot be read or holds no usable font gives the default sans-serif typeface
    (offset at height 12) and a line on the error stream. */
LuaFontRecord MakeFontFromFile(const juce::File& file, float height);

/** The file a script's path names: relative paths are taken from the working folder. */
juce::File FileAtScriptPath(const juce::String& path);

} // namespace orx
