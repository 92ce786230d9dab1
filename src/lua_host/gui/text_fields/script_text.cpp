/*
 * Text is checked and repaired on its way in from Lua and pushed back as a zero-terminated string,
 * which is complete because zero bytes were refused.
 */
#include "lua_host/gui/text_fields/script_text.h"

#include "lua_host/libraries/utf8/utf8_text.h"

#include <string>

namespace orx
{

bool TextFromScript(std::string_view bytes, juce::String& text)
{
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    // Repaired first, as the framework's conversion expects valid UTF-8; the size passed on counts
    // bytes, not characters.
    const std::string wellFormed = utf8::Sanitize(bytes);
    text = juce::String::fromUTF8(wellFormed.data(), static_cast<int>(wellFormed.size()));
    return true;
}

juce::String CheckScriptText(lua_State* L, int index)
{
    std::size_t length = 0;
    const char* bytes = luaL_checklstring(L, index, &length);
    juce::String text;
    if (!TextFromScript(std::string_view(bytes, length), text))
        luaL_argerror(L, index, "the text holds a zero byte, which a text field cannot take");
    return text;
}

void PushScriptText(lua_State* L, const juce::String& text)
{
    lua_pushstring(L, text.toRawUTF8());
}

} // namespace orx
