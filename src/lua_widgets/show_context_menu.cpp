/*
 * Opens a JUCE popup menu from a Lua call with a menu table, a callback and an options table.
 * ShowMenu reads the options into a look, fills the menu, finds the screen position and starts the
 * menu without waiting for a choice. The script gets 0 at once when the menu was started and -1
 * when the first argument is no table. The look is shared with the callback object, because the
 * menu does not own it. ShowContextMenu wraps this and turns C++ exceptions into Lua errors.
 */
#include "lua_widgets/show_context_menu.h"

#include <cmath>
#include <optional>
#include <string>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "lua_widgets/context_menu_callback.h"
#include "lua_widgets/fill_popup_menu.h"
#include "lua_widgets/lua_colour.h"
#include "lua_widgets/lua_platform_gui_extensions.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{

namespace
{

// Arguments are addressed from the bottom of the stack, so these stay right while values are
// pushed on top.
constexpr int kMenuArg = 1;
constexpr int kCallbackArg = 2;
constexpr int kOptionsArg = 3;
// The screen area the menu opens beside.
constexpr int kTargetAreaWidth = 80;
constexpr int kTargetAreaHeight = 1;

// Defaults in ARGB order. `disabledText` is not set on the look; it is handed to the code that
// fills the menu.
struct MenuColours
{
    juce::uint32 background = 0xff333333;
    juce::uint32 text = 0xffffffff;
    juce::uint32 highlight = 0xff488c2a;
    juce::uint32 highlightText = 0xffffffff;
    juce::uint32 headerText = 0xffaaaaaa;
    juce::uint32 disabledText = 0xff888888;
};

void PushOption(lua_State* L, const char* key)
{
    // The value stays on the stack for the caller to pop. lua_getfield follows an __index
    // metamethod, so an options table may inherit its values.
    lua_getfield(L, kOptionsArg, key);
}

bool ReadFlagOption(lua_State* L, const char* key, bool fallback)
{
    PushOption(L, key);
    // Nil alone selects the fallback. An explicit false stays false, and 0 counts as true, as
    // usual in Lua.
    const bool value = lua_isnil(L, -1) ? fallback : lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

// A colour or number option: nil gives nothing, another non-number raises the Lua library's type error.
std::optional<double> ReadNumberOption(lua_State* L, const char* key)
{
    PushOption(L, key);
    std::optional<double> value;
    if (!lua_isnil(L, -1))
    {
        // A numeric string such as "12" is refused too, since the type itself must be number.
        if (lua_type(L, -1) != LUA_TNUMBER)
            luaL_error(L, "bad argument #3 to 'showContextMenu' (%s: number expected, got %s)", key, luaL_typename(L, -1));
        value = lua_tonumber(L, -1);
    }
    lua_pop(L, 1);
    return value;
}

juce::Colour ReadColourOption(lua_State* L, const char* key, juce::uint32 fallback)
{
    const std::optional<double> number = ReadNumberOption(L, key);
    return number ? LuaNumberToColour(*number) : juce::Colour(fallback);
}

void ApplyColours(ContextMenuLook& look, juce::Colour background, juce::Colour text, juce::Colour highlight,
                  juce::Colour highlightText, juce::Colour headerText)
{
    // The body colour has a field of its own because JUCE's background colour is made transparent
    // below.
    look.backgroundColour = background;
    // The look draws the body itself; only the corners outside it would show this colour.
    look.setColour(juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    look.setColour(juce::PopupMenu::textColourId, text);
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, highlight);
    look.setColour(juce::PopupMenu::highlightedTextColourId, highlightText);
    look.setColour(juce::PopupMenu::headerTextColourId, headerText);
}

juce::Font ReadFontOption(lua_State* L)
{
    PushOption(L, "font");
    if (lua_isnil(L, -1))
        luaL_error(L, "font is required.");
    if (!lua_isuserdata(L, -1) || lua_islightuserdata(L, -1))
        luaL_error(L, "font must be a juce::Font object.");
    const LuaFontRecord* record = CheckFontValue(L, -1);
    lua_pop(L, 1);
    return record != nullptr ? record->font : juce::Font();
}

} // namespace

// The look for a call without an options table; ShowMenu also starts from it and then overwrites
// what the options give.
std::shared_ptr<ContextMenuLook> MakeDefaultContextMenuLook()
{
    const MenuColours defaults;
    auto look = std::make_shared<ContextMenuLook>();
    look->hasShadow = true;
    look->minimumItemWidth = 0;
    ApplyColours(*look, juce::Colour(defaults.background), juce::Colour(defaults.text),
                 juce::Colour(defaults.highlight), juce::Colour(defaults.highlightText),
                 juce::Colour(defaults.headerText));
    return look;
}

// Gives the component's total scale relative to the desktop's global factor. A component at 1.5 in
// a window with desktop factor 2 has 3 in all, which a global factor of 2 brings back to 1.5.
float ScreenScaleOf(const juce::Component& component)
{
    juce::AffineTransform transform;
    for (const juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
    {
        // The component's own transform is applied first and then those of its parents, which is
        // why the walk goes upwards.
        transform = transform.followedBy(c->getTransform());
        if (c->isOnDesktop())
            transform = transform.scaled(c->getDesktopScaleFactor());
    }
    // The mean of the horizontal and vertical factors. The absolute values keep a mirrored axis
    // from cancelling the other: 1.5 and -1.5 give 1.5, not 0.
    const float scale = (std::abs(transform.mat00) + std::abs(transform.mat11)) / 2.0f;
    return scale / juce::Desktop::getInstance().getGlobalScaleFactor();
}

namespace
{

int ShowMenu(lua_State* L)
{
    LuaComponent* component = LuaComponent::FromLuaState(L, true);
    const float scale = ScreenScaleOf(*component);

    const MenuColours defaults;
    std::shared_ptr<ContextMenuLook> look = MakeDefaultContextMenuLook();
    bool disabledItemClickable = false;
    juce::Colour disabledTextColour(defaults.disabledText);
    std::optional<juce::Point<double>> position;
    // Without a table the defaults hold and no font is needed; once a table is given, its "font"
    // is required.
    if (lua_istable(L, kOptionsArg))
    {
        look->hasShadow = ReadFlagOption(L, "hasShadow", true);
        disabledItemClickable = ReadFlagOption(L, "disabledItemClickable", false);
        const juce::Colour background = ReadColourOption(L, "backgroundColor", defaults.background);
        const juce::Colour text = ReadColourOption(L, "textColor", defaults.text);
        const juce::Colour highlight = ReadColourOption(L, "highlightColor", defaults.highlight);
        const juce::Colour highlightText = ReadColourOption(L, "highlightTextColor", defaults.highlightText);
        const juce::Colour headerText = ReadColourOption(L, "headerTextColor", defaults.headerText);
        // The colours are read first and applied together, so the look gets the script's value or
        // the default for each of the five.
        ApplyColours(*look, background, text, highlight, highlightText, headerText);
        disabledTextColour = ReadColourOption(L, "disabledTextColor", defaults.disabledText);
        look->font = ReadFontOption(L);
        look->minimumItemWidth = TruncateToInt32(ReadNumberOption(L, "minWidth").value_or(0.0));
        PushOption(L, "x");
        PushOption(L, "y");
        // x was pushed first and is at -2. Both must be numbers: with x alone, the menu opens at
        // the mouse.
        if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER)
            position = juce::Point<double>(lua_tonumber(L, -2), lua_tonumber(L, -1));
        lua_pop(L, 2);
    }

    // Tested after the options, so a bad option raises its error even when there is no menu to
    // show.
    if (!lua_istable(L, kMenuArg))
    {
        lua_pushinteger(L, -1);
        return 1;
    }

    juce::PopupMenu menu;
    menu.setLookAndFeel(look.get());
    const juce::Colour textColour = look->findColour(juce::PopupMenu::textColourId);
    int counter = 1;
    FillPopupMenuFromLuaTable(L, menu, LuaIntf::LuaRef(L, kMenuArg), counter, textColour, disabledTextColour,
                              textColour, disabledItemClickable);

    // The mouse position serves when the options give no complete position.
    juce::Point<int> target = juce::Desktop::getMousePosition();
    if (position)
    {
        // The offsets are in the component's unscaled pixels. Adding 0.5 before the cut rounds
        // positive values: 11 at scale 1.5 is 16.5, then 17.
        target =
            component->getScreenPosition() + juce::Point<int>(static_cast<int>(std::trunc(position->x * scale + 0.5)),
                                                              static_cast<int>(std::trunc(position->y * scale + 0.5)));
    }
    juce::PopupMenu::Options options = juce::PopupMenu::Options().withTargetComponent(component).withTargetScreenArea(
        {target.x, target.y, kTargetAreaWidth, kTargetAreaHeight});
    if (LuaComponent::IsAUHostFormat())
    {
        // The menu becomes a child of the window's content instead of a desktop window. Without
        // such a window or content, the options stay as they are.
        if (auto* window = component->findParentComponentOfClass<juce::ResizableWindow>())
            if (auto* content = window->getContentComponent())
                options = options.withParentComponent(content);
    }

    // JUCE takes over the callback object and deletes it when the menu is done. The object's share
    // of `look` keeps the look alive after the local pointer here is gone.
    menu.showMenuAsync(options, new ContextMenuCallback(*component, LuaIntf::LuaRef(L, kCallbackArg), look));
    lua_pushinteger(L, 0);
    return 1;
}

} // namespace

int ShowContextMenu(lua_State* L)
{
    // Declared outside the try block because the text from what() ends with the exception.
    std::string message;
    // Lua's own errors are no std::exception and pass through.
    try
    {
        return ShowMenu(L);
    }
    catch (const std::exception& error)
    {
        message = error.what();
    }
    // Raised after the handler has ended, since luaL_error leaves the function without returning
    // and must not cut a catch block short. The "%s" keeps percent signs in the message from being
    // read as format codes.
    return luaL_error(L, "%s", message.c_str());
}

} // namespace orx::ui

namespace orx
{

void RegisterShowContextMenu(lua_State* L, const char* tableName)
{
    // Opening and closing the module makes sure the table exists, so the lua_getglobal below finds
    // a table to write to.
    LuaIntf::LuaBinding(L).beginModule(tableName).endModule();
    lua_getglobal(L, tableName);
    // Set as a plain C function, not through the binding, because it reads its arguments by stack
    // position and returns its own result count.
    lua_pushcfunction(L, ui::ShowContextMenu);
    lua_setfield(L, -2, "showContextMenu");
    // Takes the module table off again, which leaves the stack as it was.
    lua_pop(L, 1);
}

} // namespace orx
