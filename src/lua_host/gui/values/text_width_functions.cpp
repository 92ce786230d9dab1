/*
 * Measures text for scripts from a table argument with the fields "text" and "font". One function
 * returns a single width, the other an array with a width for each entry of a text array. A
 * missing or unusable font is no error: the results are then 0 and an empty table.
 */
#include "lua_host/gui/values/text_width_functions.h"

#include "lua_host/gui/values/lua_font_value.h"

namespace orx
{
namespace
{

/** The field of the table argument 1, pushed. */
void PushField(lua_State* L, const char* name)
{
    lua_getfield(L, 1, name);
}

/** #t of the value at the index, with the `__len` metamethod that Lua 5.1's operator ignores for tables. */
int LengthOf(lua_State* L, int index)
{
    // Pushes nothing when there is no such metafield. The index must be absolute, since a found
    // function shifts relative ones.
    if (luaL_getmetafield(L, index, "__len"))
    {
        lua_pushvalue(L, index);
        lua_call(L, 1, 1);
        const auto length = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return length;
    }
    return static_cast<int>(lua_objlen(L, index));
}

} // namespace

float TextWidth(const juce::Font& font, const char* utf8Text)
{
    return font.getStringWidthFloat(juce::String::fromUTF8(utf8Text));
}

int GetTextWidth(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    PushField(L, "text");
    PushField(L, "font");
    const LuaFontRecord* record = TestFontValue(L, -1);
    // Only a real string is measured here; a number gives 0, unlike in GetMultiTextWidth.
    const bool hasText = lua_type(L, -2) == LUA_TSTRING;
    lua_pushnumber(L, hasText && record != nullptr ? TextWidth(record->font, lua_tostring(L, -2)) : 0.0);
    return 1;
}

int GetMultiTextWidth(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    PushField(L, "font");
    // The font value stays in this stack slot during the loop, so a collection set off by a
    // metamethod cannot free the record in use.
    const int font = lua_gettop(L);
    PushField(L, "text");
    const int texts = lua_gettop(L);
    lua_newtable(L);
    const int widths = lua_gettop(L);
    const LuaFontRecord* record = TestFontValue(L, font);
    if (record == nullptr || !lua_istable(L, texts))
    {
        return 1;
    }
    const int count = LengthOf(L, texts);
    for (int i = 1; i <= count; ++i)
    {
        lua_pushinteger(L, i);
        // Honours __index, so a proxy table with __len and __index can be measured too.
        lua_gettable(L, texts);
        const int type = lua_type(L, -1);
        // A hole counts as an error: nil at position 2 of 3 raises "text 2 is a nil, ...".
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
        {
            return luaL_argerror(
                L, 1, lua_pushfstring(L, "text %d is a %s, expected a string or a number", i, luaL_typename(L, -1)));
        }
        // lua_tostring turns a number into a string in place, but only this stack copy; the
        // script's table keeps its number.
        lua_pushnumber(L, TextWidth(record->font, lua_tostring(L, -1)));
        lua_rawseti(L, widths, i);
        lua_pop(L, 1);
    }
    return 1;
}

} // namespace orx
