/*
 * Implements the font userdata that scripts hold: one pointer to a heap record with a font and its
 * baseline offset. A push function creates the userdata, gives it the metatable and then fills in
 * the record; the collector deletes the record and nulls the pointer. The script methods and the
 * C++ lookups go through that pointer, so they have to allow for null. Lookups come in a raising
 * form for required arguments and a quiet form for optional ones.
 */
#include "lua_host/gui/values/lua_font_value.h"

#include "platform/luaintf/LuaRef.h"

#include <cmath>

namespace orx
{
namespace
{

LuaFontRecord** CheckFontSlot(lua_State* L, int index)
{
    return static_cast<LuaFontRecord**>(luaL_checkudata(L, index, kLuaFontMetatable));
}

int CollectFont(lua_State* L)
{
    LuaFontRecord** slot = CheckFontSlot(L, 1);
    delete *slot;
    *slot = nullptr;
    return 0;
}

int LineHeight(lua_State* L)
{
    const LuaFontRecord* record = CheckFontValue(L, 1);
    if (record == nullptr)
    {
        return 0;
    }
    // Rounded up to whole pixels, so a height of 14.2 is reported as 15; ExactHeight gives the
    // 14.2.
    lua_pushnumber(L, std::ceil(record->font.getHeight()));
    return 1;
}

int ExactHeight(lua_State* L)
{
    const LuaFontRecord* record = CheckFontValue(L, 1);
    if (record == nullptr)
    {
        return 0;
    }
    lua_pushnumber(L, record->font.getHeight());
    return 1;
}

int SetExtraKerningFactor(lua_State* L)
{
    LuaFontRecord* record = CheckFontValue(L, 1);
    // Checked before the record is looked at, so a bad factor raises even when the value has no
    // record.
    const auto factor = static_cast<float>(luaL_checknumber(L, 2));
    if (record != nullptr)
    {
        // juce::Font copies its shared state on write, so the font this record was made from keeps
        // its kerning.
        record->font.setExtraKerningFactor(factor);
    }
    return 0;
}

} // namespace

float ComputeBaselineOffset(const juce::Font& font)
{
    // Added to the vertical centre, this gives the baseline: ascent 12 and descent 4 make 4, so
    // the text reaches from 8 above the centre to 8 below it.
    return (font.getAscent() - font.getDescent()) * 0.5f;
}

LuaFontRecord& PushFontValue(lua_State* L, const juce::Font& font, float baselineOffset)
{
    // The slot exists before the record, so that a failing allocation of either leaks nothing.
    auto** slot = static_cast<LuaFontRecord**>(lua_newuserdata(L, sizeof(LuaFontRecord*)));
    *slot = nullptr;
    CreateFontMetatable(L);
    luaL_getmetatable(L, kLuaFontMetatable);
    // From here on the collector may run CollectFont on this value, which is why the slot was
    // nulled first; deleting null does nothing.
    lua_setmetatable(L, -2);
    *slot = new LuaFontRecord{font, baselineOffset};
    return **slot;
}

LuaFontRecord& PushFontValue(lua_State* L, const juce::Font& font)
{
    return PushFontValue(L, font, ComputeBaselineOffset(font));
}

LuaFontRecord* CheckFontValue(lua_State* L, int index)
{
    return *CheckFontSlot(L, index);
}

bool IsFontValue(lua_State* L, int index)
{
    // The type test lets only full userdata through, and a value without a metatable leaves
    // nothing pushed.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
    {
        return false;
    }
    luaL_getmetatable(L, kLuaFontMetatable);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

LuaFontRecord* TestFontValue(lua_State* L, int index)
{
    if (!IsFontValue(L, index))
    {
        return nullptr;
    }
    return *static_cast<LuaFontRecord**>(lua_touserdata(L, index));
}

LuaFontRecord* LuaRefToFont(const LuaIntf::LuaRef& ref)
{
    lua_State* L = ref.state();
    if (L == nullptr || ref.type() != LUA_TUSERDATA)
    {
        return nullptr;
    }
    ref.push(L);
    LuaFontRecord* record = *CheckFontSlot(L, lua_gettop(L));
    lua_pop(L, 1);
    // Still valid after the pop because the reference keeps the value from being collected; the
    // caller must not use the record beyond that.
    return record;
}

void CreateFontMetatable(lua_State* L)
{
    if (luaL_newmetatable(L, kLuaFontMetatable) != 0)
    {
        static const luaL_Reg methods[] = {{"__gc", CollectFont},
                                           {"LineHeight", LineHeight},
                                           {"ExactHeight", ExactHeight},
                                           {"SetExtraKerningFactor", SetExtraKerningFactor},
                                           {nullptr, nullptr}};
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        luaL_register(L, nullptr, methods);
    }
    // luaL_newmetatable pushes the table whether it is new or not, so one pop serves both cases.
    lua_pop(L, 1);
}

} // namespace orx
