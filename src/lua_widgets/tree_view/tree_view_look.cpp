/*
 * Turns a script's look table into a TreeViewLook, one key at a time. The small readers share
 * WithField, which pushes a value, lets the reader inspect it at index -1 and pops it again, so
 * the stack is level between keys. A reader writes its field only when the Lua type matches, which
 * is how the struct's initial values survive for missing keys.
 */
#include "lua_widgets/tree_view/tree_view_look.h"

#include "lua_widgets/lua_colour.h"

namespace orx
{

namespace
{

// Leaves the field's value on the stack while `read` runs, then pops it.
template <class Read>
void WithField(lua_State* L, int table, const char* key, Read&& read)
{
    // lua_getfield honours `__index`, so a look table may inherit keys from another through its
    // metatable.
    lua_getfield(L, table, key);
    read(lua_type(L, -1));
    lua_pop(L, 1);
}

void ReadInt(lua_State* L, int table, const char* key, int& field)
{
    WithField(L, table, key, [&](int type) {
        // The exact type is tested, so the string "18" is not taken as a number, although Lua
        // could convert it.
        if (type == LUA_TNUMBER)
            field = static_cast<int>(lua_tointeger(L, -1));
    });
}

void ReadFloat(lua_State* L, int table, const char* key, float& field)
{
    WithField(L, table, key, [&](int type) {
        if (type == LUA_TNUMBER)
            field = static_cast<float>(lua_tonumber(L, -1));
    });
}

void ReadString(lua_State* L, int table, const char* key, juce::String& field)
{
    WithField(L, table, key, [&](int type) {
        // The text is copied into the field while the Lua string is still on the stack and cannot
        // be collected. A number is not accepted as a string here.
        if (type == LUA_TSTRING)
            field = juce::String::fromUTF8(lua_tostring(L, -1));
    });
}

void ReadRGBA(lua_State* L, int table, const char* key, std::uint32_t& field)
{
    WithField(L, table, key, [&](int type) {
        if (type == LUA_TNUMBER)
            field = ui::LuaNumberToColour(lua_tonumber(L, -1)).getARGB();
    });
}

// Differs from ReadRGBA in the byte order expected of the script: opaque red is 0xff0000ff as RGBA
// but 0xffff0000 as ARGB.
void ReadARGB(lua_State* L, int table, const char* key, std::uint32_t& field)
{
    WithField(L, table, key, [&](int type) {
        if (type == LUA_TNUMBER)
            field = ui::LuaNumberToRGBA(lua_tonumber(L, -1));
    });
}

} // namespace

TreeViewLook ReadTreeViewLook(lua_State* L, int index)
{
    // Makes a relative index absolute, so that it keeps naming the table whatever is pushed later:
    // with 5 values on the stack, -1 becomes 5 + -1 + 1 = 5. Pseudo-indices such as
    // LUA_REGISTRYINDEX pass through unchanged.
    const int t = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    TreeViewLook look;
    ReadInt(L, t, "itemHeight", look.itemHeight);
    ReadFloat(L, t, "itemTextYOffset", look.itemTextYOffset);
    // Read by Lua truth instead of by type: a missing key is nil and gives false, the same as the
    // default, while the number 0 counts as true.
    WithField(L, t, "itemTextVerticalAlignmentFix",
              [&](int) { look.itemTextVerticalAlignmentFix = lua_toboolean(L, -1) != 0; });
    ReadInt(L, t, "interSectionSpacing", look.interSectionSpacing);
    ReadRGBA(L, t, "itemTextColor", look.itemTextColor);
    ReadRGBA(L, t, "itemTextSelectedColor", look.itemTextSelectedColor);
    ReadString(L, t, "itemTextFontName", look.itemTextFontName);
    ReadFloat(L, t, "itemTextFontHeight", look.itemTextFontHeight);
    ReadRGBA(L, t, "titleTextColor", look.titleTextColor);
    // Odd but relied on by the product's scripts: this one colour is written as ARGB, not RGBA.
    ReadARGB(L, t, "titleTextSelectedColor", look.titleTextSelectedColor);
    ReadString(L, t, "titleTextFontName", look.titleTextFontName);
    ReadFloat(L, t, "titleTextFontHeight", look.titleTextFontHeight);
    // Odd but relied on by the product's scripts: any value, false included, turns upper case on; only a look
    // without the key keeps titles in their own case.
    WithField(L, t, "titleIsUpperCase", [&](int type) { look.titleIsUpperCase = type != LUA_TNIL; });
    ReadRGBA(L, t, "selectionColor", look.selectionColor);
    ReadRGBA(L, t, "backgroundColor", look.backgroundColor);
    ReadFloat(L, t, "arrowXOffset", look.arrowXOffset);
    ReadFloat(L, t, "arrowYOffset", look.arrowYOffset);
    ReadInt(L, t, "arrowWidth", look.arrowWidth);
    ReadInt(L, t, "gutterWidth", look.gutterWidth);
    ReadInt(L, t, "indentWidth", look.indentWidth);
    ReadInt(L, t, "scrollBarWidth", look.scrollBarWidth);
    ReadInt(L, t, "ellipsisCircleDiameter", look.ellipsisCircleDiameter);
    ReadInt(L, t, "ellipsisCircleDistanceFromRight", look.ellipsisCircleDistanceFromRight);
    ReadRGBA(L, t, "scrollBarColor", look.scrollBarColor);
    return look;
}

} // namespace orx
