#pragma once

#include <juce_core/juce_core.h>
#include <lua.hpp>

#include <string_view>

// Text crossing between the scripts and a native text editor. Scripts hold UTF-8; so does the framework's string.

namespace orx
{

/** The UTF-8 bytes as the framework's text, or false when they hold a zero byte: a field cannot show one, and
    cutting the text there would silently lose the rest. Ill-formed sequences become U+FFFD. */
bool TextFromScript(std::string_view bytes, juce::String& text);

/** The string or number at `index` as text; raises the standard argument error for a zero byte in it. */
juce::String CheckScriptText(lua_State* L, int index);

/** Pushes the text as a UTF-8 string. */
void PushScriptText(lua_State* L, const juce::String& text);

} // namespace orx
