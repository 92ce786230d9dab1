/*
 * Turns a Lua menu table into a native menu by walking it with lua_next and choosing an item kind
 * for each entry. Fill calls itself for submenus and passes one counter by reference, so numbers
 * stay unique across the tree. Each helper leaves the Lua stack as it found it, which the walk
 * relies on, and Lua errors pass straight through to the caller.
 */
#include "lua_widgets/fill_popup_menu.h"

#include <memory>
#include <string>

#include "gui/look/menu_items.h"
#include "lua_widgets/custom_header_item_component.h"
#include "platform/luaintf/LuaIntf.h"
#include "platform/os/os_log.h"

namespace orx::ui
{

namespace
{

constexpr int kDefaultSeparatorHeight = 9;

// entry[key] pushed (raw).
void PushField(lua_State* L, int entry, const char* key)
{
    // A raw read skips metamethods, so fields inherited through a metatable are not seen.
    lua_pushstring(L, key);
    lua_rawget(L, entry);
}

// A `disabled` or `checked` field: a function is called with the entry, other values count by being true.
bool ReadFlag(lua_State* L, int entry, const char* key)
{
    PushField(L, entry, key);
    bool flag = false;
    if (lua_isfunction(L, -1))
    {
        lua_pushvalue(L, entry);
        // Unprotected, so an error in the script's function leaves the whole fill.
        lua_call(L, 1, 1);
        flag = lua_toboolean(L, -1) != 0;
    }
    else if (lua_isboolean(L, -1))
    {
        // Apart from functions only a real boolean is read: `checked = 1` leaves the flag false.
        flag = lua_toboolean(L, -1) != 0;
    }
    lua_pop(L, 1);
    return flag;
}

// A `keys` text: the keys that choose the entry without the menu, shown at its right; "" when there is none.
juce::String ReadKeys(lua_State* L, int entry)
{
    PushField(L, entry, "keys");
    const juce::String keys = lua_type(L, -1) == LUA_TSTRING ? juce::String::fromUTF8(lua_tostring(L, -1)) : "";
    lua_pop(L, 1);
    return keys;
}

int ReadHeight(lua_State* L, int entry, const char* key, int fallback)
{
    PushField(L, entry, key);
    // The type test is strict, so the string "12" gives the fallback; a fraction is cut off, 9.7
    // giving 9.
    const int height = lua_type(L, -1) == LUA_TNUMBER ? static_cast<int>(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return height;
}

void AddCommandItem(lua_State* L, juce::PopupMenu& menu, int entry)
{
    PushField(L, entry, "commandId");
    // -1 marks a missing or non-numeric id, for which no item is added.
    const int commandId = lua_type(L, -1) == LUA_TNUMBER ? static_cast<int>(lua_tonumber(L, -1)) : -1;
    lua_pop(L, 1);
    PushField(L, entry, "label");
    const juce::String label = lua_type(L, -1) == LUA_TSTRING ? juce::String::fromUTF8(lua_tostring(L, -1)) : "";
    lua_pop(L, 1);

    PushField(L, entry, "commandManager");
    juce::ApplicationCommandManager* manager = nullptr;
    // The binding reports a wrong type as a C++ exception, which is turned into a Lua error here.
    // The manager is read even when the id is missing, so a bad one still raises the error.
    try
    {
        manager = LuaIntf::get<juce::ApplicationCommandManager*>(L, -1);
    }
    catch (const LuaIntf::LuaException& error)
    {
        luaL_error(L, "commandManager: %s", error.what());
    }
    lua_pop(L, 1);
    if (commandId != -1)
        menu.addCommandItem(manager, commandId, label);
}

struct Colours
{
    juce::Colour text;
    juce::Colour disabledText;
    juce::Colour tickedText;
    bool disabledItemClickable;

    // Disabled wins over ticked when an entry is both.
    juce::Colour For(bool disabled, bool ticked) const { return disabled ? disabledText : ticked ? tickedText : text; }
};

void Fill(lua_State* L, juce::PopupMenu& menu, int table, int& counter, const Colours& colours)
{
    AddDefaultMenuSpacer(menu);
    lua_pushnil(L);
    while (lua_next(L, table) != 0)
    {
        // An absolute index, which stays right while more values are pushed during the entry.
        const int entry = lua_gettop(L);
        if (!lua_istable(L, entry))
        {
            kx4::os::LogTextToOutput("ERROR : ContextMenu - Value is not a table\n");
            lua_pop(L, 1);
            continue;
        }

        lua_rawgeti(L, entry, 1);
        // Numbers pass this test as well; lua_tostring then converts only the pushed copy, not the
        // table's field.
        if (!lua_isstring(L, -1))
            luaL_error(L, "bad argument #1 to 'showContextMenu' (string expected, got %s)", luaL_typename(L, -1));
        // Copied because Lua may free the string once it is off the stack.
        const std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        const juce::String itemText = juce::String::fromUTF8(text.c_str());

        PushField(L, entry, "id");
        // Only the presence of `id` counts, even when it is false; the item's number comes from
        // the counter.
        const bool hasId = !lua_isnil(L, -1);
        lua_pop(L, 1);
        // Both flags are read before the kind is known, so their functions run for separators and
        // headers too.
        const bool disabled = ReadFlag(L, entry, "disabled");
        const bool checked = ReadFlag(L, entry, "checked");
        PushField(L, entry, "submenu");
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            PushField(L, entry, "subMenu");
        }
        const int submenu = lua_gettop(L);

        // Tested before the special texts, so an entry "-" with a nested table becomes a submenu.
        if (lua_istable(L, submenu))
        {
            juce::PopupMenu sub;
            Fill(L, sub, submenu, counter, colours);
            juce::PopupMenu::Item item(itemText);
            item.subMenu = std::make_unique<juce::PopupMenu>(std::move(sub));
            // Evaluated after the recursion: with the counter at 1 and two selectable entries
            // inside, those take 1 and 2 and this one 3. An ID of 0 means the entry itself cannot
            // be chosen.
            item.itemID = hasId ? counter++ : 0;
            item.isTicked = checked;
            item.isEnabled = colours.disabledItemClickable || !disabled;
            // Otherwise no colour is set and the look decides.
            if (colours.disabledItemClickable)
                item.colour = colours.For(disabled, checked);
            menu.addItem(std::move(item));
        }
        else if (text == "-")
        {
            AddMenuSeparator(menu, ReadHeight(L, entry, "height", kDefaultSeparatorHeight));
        }
        else if (text == "--")
        {
            AddMenuSpacer(menu, ReadHeight(L, entry, "spaceHeight", kDefaultSpacerHeight));
        }
        else if (text == "---")
        {
            menu.addSeparator();
        }
        else if (text == "-cmd-")
        {
            AddCommandItem(L, menu, entry);
        }
        else if (hasId)
        {
            juce::PopupMenu::Item item(itemText);
            item.itemID = counter++;
            item.isTicked = checked;
            item.isEnabled = colours.disabledItemClickable || !disabled;
            if (colours.disabledItemClickable)
                item.colour = colours.For(disabled, checked);
            item.shortcutKeyDescription = ReadKeys(L, entry);
            menu.addItem(std::move(item));
        }
        else
        {
            menu.addCustomItem(kCustomItemId, std::make_unique<CustomHeaderItemComponent>(itemText), nullptr, itemText);
        }
        // Drops the entry and the submenu field still above it, in every branch.
        lua_settop(L, entry - 1); // keep the key for lua_next
    }
    AddDefaultMenuSpacer(menu);
}

} // namespace

void FillPopupMenuFromLuaTable(lua_State* L, juce::PopupMenu& menu, const LuaIntf::LuaRef& menuTable, int& counter,
                               juce::Colour textColour, juce::Colour disabledTextColour, juce::Colour tickedTextColour,
                               bool disabledItemClickable)
{
    // No scoped stack restore here: unwinding a Lua error through it would drop the error value.
    const int top = lua_gettop(L);
    menuTable.push(L);
    // The table just pushed lies at top + 1, an absolute index as Fill needs.
    if (lua_istable(L, -1))
        Fill(L, menu, top + 1, counter, {textColour, disabledTextColour, tickedTextColour, disabledItemClickable});
    lua_settop(L, top);
}

} // namespace orx::ui
