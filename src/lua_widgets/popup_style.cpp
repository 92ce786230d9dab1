/*
 * Turns a popup's creation table into checked C++ values and works out where the popup goes on
 * screen. The readers push one field, convert it and pop it again, so the stack is level between
 * calls. A value they refuse ends in luaL_error, which does not return, so the code after such a
 * check can rely on it.
 */
#include "lua_widgets/popup_style.h"

#include <optional>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "lua_widgets/lua_colour.h"

namespace orx::ui::popup_table
{

namespace
{
// Pushes table[key] (raw).
void PushField(lua_State* L, int table, const char* key)
{
    lua_pushstring(L, key);
    // The raw get skips metamethods. `table` must be an absolute index, as the key just pushed
    // would shift a negative one.
    lua_rawget(L, table);
}

// table[key] as a number, or nothing when nil; another type raises the argument error.
std::optional<double> OptionalNumberField(lua_State* L, int table, const char* key)
{
    PushField(L, table, key);
    std::optional<double> value;
    if (!lua_isnil(L, -1))
    {
        // The exact type is compared because lua_isnumber would also accept a string such as "12".
        if (lua_type(L, -1) != LUA_TNUMBER)
            luaL_error(L, "bad argument #1 (%s: number expected, got %s)", key, luaL_typename(L, -1));
        value = lua_tonumber(L, -1);
    }
    lua_pop(L, 1);
    return value;
}
} // namespace

juce::Font ReadFont(lua_State* L, int table)
{
    PushField(L, table, "font");
    if (lua_isnil(L, -1))
        luaL_error(L, "font is required.");
    // lua_isuserdata is also true for light userdata, a bare pointer, so that is turned away
    // before the font check.
    if (!lua_isuserdata(L, -1) || lua_islightuserdata(L, -1))
        luaL_error(L, "font must be a juce::Font object.");
    const LuaFontRecord* record = CheckFontValue(L, -1);
    if (record == nullptr)
        luaL_error(L, "font must be a juce::Font object.");
    juce::Font font = record->font;
    lua_pop(L, 1);
    return font;
}

juce::Colour ReadColour(lua_State* L, int table, const char* key, juce::Colour fallback)
{
    const std::optional<double> number = OptionalNumberField(L, table, key);
    return number ? LuaNumberToColour(*number) : fallback;
}

double ReadNumber(lua_State* L, int table, const char* key, double fallback)
{
    return OptionalNumberField(L, table, key).value_or(fallback);
}

std::int32_t ReadCoordinate(lua_State* L, int table, const char* key)
{
    PushField(L, table, key);
    // No type check here: nil gives 0 and the string "12" gives 12.
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return TruncateToInt32(value);
}

juce::Point<int> PlaceArrowTip(const LuaComponent& component, std::int32_t x, std::int32_t y, int wrapperHeight)
{
    const juce::Point<int> origin = component.getScreenPosition();
    const float scale = component.GetScaleFactor();
    // With origin (100, 200), point (10, 20), scale 1.5 and height 37, x is 100 + 15 = 115 and y
    // is 200 + (30 - 18.5, cut to 11) = 211.
    return {origin.x + static_cast<int>(static_cast<float>(x) * scale),
            origin.y + static_cast<int>(static_cast<double>(static_cast<float>(y) * scale) - 0.5 * wrapperHeight)};
}

void RequireMessageThread(lua_State* L)
{
    // Also false when no message manager exists.
    if (!juce::MessageManager::existsAndIsCurrentThread())
        luaL_error(L, "Popup values can only be made on the message thread.");
}

} // namespace orx::ui::popup_table
