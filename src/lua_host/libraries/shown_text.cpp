#include "lua_host/libraries/shown_text.h"

namespace orx
{
namespace
{

constexpr std::string_view kReplacement = "\xef\xbf\xbd"; // U+FFFD

/** The length of the UTF-8 character at the start of `bytes`, 0 when they start with none. */
std::size_t CharacterLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char c = byte(0);
    const std::size_t length = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3
                             : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (length == 0 || length > bytes.size())
        return 0;
    // The second byte's range rules out overlong forms, surrogates and code points beyond U+10FFFF.
    const unsigned char low = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
    for (std::size_t k = 1; k < length; ++k)
        if (byte(k) < (k == 1 ? low : 0x80) || byte(k) > (k == 1 ? high : 0xbf))
            return 0;
    return length;
}

} // namespace

std::string TextAsShown(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty())
    {
        const std::size_t length = CharacterLength(bytes);
        shown.append(length > 0 ? bytes.substr(0, length) : kReplacement);
        bytes.remove_prefix(length > 0 ? length : 1);
    }
    return shown;
}

int LuaShownText(lua_State* L)
{
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const std::string shown = TextAsShown(std::string_view(text, length));
    lua_pushlstring(L, shown.data(), shown.size());
    return 1;
}

} // namespace orx
