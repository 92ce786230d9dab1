#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/gui/standalone_interface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orx::platform_gui
{
namespace
{

/** A script number truncated to an int, kept inside the range an int holds. */
int TruncatedInt(lua_Number value)
{
    if (!(value == value))
    {
        return 0;
    }
    return int(std::clamp(std::trunc(value), lua_Number(std::numeric_limits<int>::min()),
                          lua_Number(std::numeric_limits<int>::max())));
}

int GetComponentSize(lua_State* L)
{
    const LuaComponent& component = TargetComponent(L, 1);
    lua_pushinteger(L, component.getWidth());
    lua_pushinteger(L, component.getHeight());
    return 2;
}

int GetCanonicalWindowSize(lua_State* L)
{
    const LuaComponent& component = CurrentComponent(L);
    lua_pushinteger(L, lua_Integer(component.GetLogicalWidth()));
    lua_pushinteger(L, lua_Integer(component.GetLogicalHeight()));
    return 2;
}

/** setComponentSize(width, height, [ref 3]), within the limits of the target's size constrainer. */
int SetComponentSize(lua_State* L)
{
    const int width = TruncatedInt(luaL_checknumber(L, 1));
    const int height = TruncatedInt(luaL_checknumber(L, 2));
    LuaComponent& component = TargetComponent(L, 3);
    const juce::ComponentBoundsConstrainer& limits = component.GetSizeConstrainer();
    component.setSize(
        std::clamp(width, limits.getMinimumWidth(), std::max(limits.getMinimumWidth(), limits.getMaximumWidth())),
        std::clamp(height, limits.getMinimumHeight(), std::max(limits.getMinimumHeight(), limits.getMaximumHeight())));
    return 0;
}

/** setJuceSizerEnabled(enable, [min width 200], [min height 100], [max width], [max height]) on the main
    component: shows the resize corner within those limits, or removes it. */
int SetJuceSizerEnabled(lua_State* L)
{
    const bool enable = lua_toboolean(L, 1) != 0;
    const int minimumWidth = TruncatedInt(luaL_optnumber(L, 2, 200));
    const int minimumHeight = TruncatedInt(luaL_optnumber(L, 3, 100));
    const int maximumWidth = TruncatedInt(luaL_optnumber(L, 4, std::numeric_limits<int>::max()));
    const int maximumHeight = TruncatedInt(luaL_optnumber(L, 5, std::numeric_limits<int>::max()));
    LuaComponent& component = MainComponent(L);
    if (!enable)
    {
        component.SetResizeCornerShown(false);
        return 0;
    }
    component.GetSizeConstrainer().setSizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    component.SetResizeCornerShown(true);
    component.RequestFitToScreen();
    return 0;
}

int SetScaling(lua_State* L)
{
    const lua_Number factor = luaL_checknumber(L, 1);
    // A factor of 0 or below would give the component a transform that cannot be inverted.
    luaL_argcheck(L, factor > 0, 1, "scale factor must be greater than 0");
    CurrentComponent(L).SetScaleFactor(float(factor));
    return 0;
}

int GetScaling(lua_State* L)
{
    lua_pushnumber(L, CurrentComponent(L).GetScaleFactor());
    return 1;
}

/** How far the component could be scaled up before its bottom leaves the usable part of its display. */
int GetCurrentMaximumScaling(lua_State* L)
{
    const LuaComponent& component = CurrentComponent(L);
    const juce::Rectangle<int> screenBounds = component.getScreenBounds();
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screenBounds.getCentre());
    if (display == nullptr || screenBounds.getHeight() <= 0)
    {
        // Without a display (a headless test) or a visible height there is nothing to fit: keep the scale.
        lua_pushnumber(L, component.GetScaleFactor());
        return 1;
    }
    const int usableBottom = display->userArea.getBottom() - StandaloneInterface::ReservedBottomMargin().load();
    lua_pushnumber(L, lua_Number(usableBottom - screenBounds.getY()) * component.GetScaleFactor() /
                          lua_Number(screenBounds.getHeight()));
    return 1;
}

int HasHighDPIScreen(lua_State* L)
{
    CurrentComponent(L);
    lua_pushboolean(L, juce::Desktop::getInstance().getGlobalScaleFactor() >= 2.0f);
    return 1;
}

int EnableHighDPIMode(lua_State* L)
{
    CurrentComponent(L);
    return 0;
}

constexpr luaL_Reg kSizeScalingFunctions[] = {
    {"getComponentSize", GetComponentSize},
    {"getCanonicalWindowSize", GetCanonicalWindowSize},
    {"setComponentSize", SetComponentSize},
    {"setJuceSizerEnabled", SetJuceSizerEnabled},
    {"setScaling", SetScaling},
    {"getScaling", GetScaling},
    {"getCurrentMaximumScaling", GetCurrentMaximumScaling},
    {"hasHighDPIScreen", HasHighDPIScreen},
    {"enableHighDPIMode", EnableHighDPIMode},
};

} // namespace

std::span<const luaL_Reg> SizeScalingFunctions()
{
    return kSizeScalingFunctions;
}

} // namespace orx::platform_gui
