/*
 * Gives scripts component references, repaints and the timer interval. The reference getters read
 * the GUI entries of the Lua registry; a script can hand such a value back as redraw's fifth
 * argument, which TargetComponent resolves before anything is painted. A repaint goes to the
 * component and, when there is one, to its repaint observer with the same rectangle.
 */
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/lua_gui_registry.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/platform_gui/target_component.h"

#include <algorithm>
#include <cmath>

namespace orx::platform_gui
{
namespace
{

/** A script coordinate as a pixel, kept inside the range an int holds. */
int ToPixel(double value)
{
    return int(std::clamp(value, -1.0e9, 1.0e9));
}

/** redraw([x, y, w, h], [ref 5]): the rectangle runs from the truncated corner to the rounded far edges. */
int Redraw(lua_State* L)
{
    // Counts of 4 and 5 carry a rectangle; with any other count the whole component is repainted.
    // The reference counts at index 5 only.
    const int arguments = lua_gettop(L);
    LuaComponent& component = TargetComponent(L, 5);
    if (arguments != 4 && arguments != 5)
    {
        component.repaint();
        if (BigHackForCarbon* observer = component.GetRepaintObserver())
        {
            observer->RepaintRegion(0, 0, component.getWidth(), component.getHeight());
        }
        return 0;
    }
    const lua_Number x = luaL_checknumber(L, 1);
    const lua_Number y = luaL_checknumber(L, 2);
    const lua_Number w = luaL_checknumber(L, 3);
    const lua_Number h = luaL_checknumber(L, 4);
    // With x = 10.6 and w = 20.2 this gives left 10 and right 31 (30.8 rounded), so a width of 21,
    // where rounding w alone would give 20.
    const int left = ToPixel(std::trunc(x));
    const int top = ToPixel(std::trunc(y));
    const int right = ToPixel(std::round(x + w));
    const int bottom = ToPixel(std::round(y + h));
    component.repaint(left, top, right - left, bottom - top);
    if (BigHackForCarbon* observer = component.GetRepaintObserver())
    {
        observer->RepaintRegion(left, top, right - left, bottom - top);
    }
    return 0;
}

/** The current component when the registry names one, else the main component's entry as it stands. */
int GetComponentRef(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kCurrentComponent);
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA && lua_touserdata(L, -1) != nullptr)
    {
        return 1;
    }
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kMainComponent);
    return 1;
}

int GetMainComponentRef(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kMainComponent);
    return 1;
}

int ForceOnTop(lua_State* L)
{
    TargetComponent(L, 1);
    return 0;
}

int SetTimerInterval(lua_State* L)
{
    const lua_Number seconds = luaL_checknumber(L, 1);
    // Seconds times 1000: 0.05 becomes 50.0, and a negative number becomes 0.
    CurrentComponent(L).SetTimerInterval(std::max(seconds, lua_Number(0)) * 1000.0);
    return 0;
}

int IsDebugBuild(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}

// No null entry ends the list: the span carries the length, and RegisterPlatformGUILibrary appends
// one terminator after joining the groups.
constexpr luaL_Reg kReferenceRepaintTimerFunctions[] = {
    {"redraw", Redraw},         {"getComponentRef", GetComponentRef},   {"getMainComponentRef", GetMainComponentRef},
    {"forceOnTop", ForceOnTop}, {"setTimerInterval", SetTimerInterval}, {"isDebugBuild", IsDebugBuild},
};

} // namespace

std::span<const luaL_Reg> ReferenceRepaintTimerFunctions()
{
    return kReferenceRepaintTimerFunctions;
}

} // namespace orx::platform_gui
