/*
 * Turns what a script passes into components and colours. A component comes from a checked
 * reference, from the state's current component or from the registry's main entry. Failures leave
 * through luaL_error, which does not return to its caller.
 */
#include "lua_host/gui/platform_gui/target_component.h"

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/lua_gui_registry.h"

#include <cmath>
#include <cstdint>

namespace orx
{

LuaComponent& CurrentComponent(lua_State* L)
{
    return *LuaComponent::FromLuaState(L, true);
}

LuaComponent& TargetComponent(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
    {
        void* address = lua_touserdata(L, index);
        if (address != nullptr)
        {
            // Checked against the live components, so that no stale or forged address is ever dereferenced.
            if (LuaComponent::IsLiveComponent(address))
            {
                return *static_cast<LuaComponent*>(address);
            }
            // luaL_error jumps out, so the second message is reached only by an address that is
            // neither live nor known as deleted.
            if (LuaComponent::IsDeletedComponent(address))
            {
                luaL_error(L, "Trying to use component reference for a deleted object (cleanup bug in Lua)");
            }
            luaL_error(L, "Trying to use a component reference that designates no component");
        }
    }
    return CurrentComponent(L);
}

LuaComponent& MainComponent(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kMainComponent);
    void* address = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (address == nullptr)
    {
        luaL_error(L, "No main component is associated to this Lua state.");
    }
    return *static_cast<LuaComponent*>(address);
}

juce::Colour ColourFromScript(lua_Number value)
{
    // Truncated towards zero and taken modulo 2^32, which is what scripts writing 0xRRGGBBAA expect.
    double whole = std::isfinite(value) ? std::fmod(std::trunc(value), 4294967296.0) : 0.0;
    // fmod keeps the sign: -1 stays -1 and becomes 4294967295 here, which is 0xFFFFFFFF.
    if (whole < 0.0)
    {
        whole += 4294967296.0;
    }
    const auto rgba = static_cast<uint32_t>(whole);
    // Alpha moves from the low byte to the high one: 0x11223344 becomes 0x44112233.
    return juce::Colour((rgba >> 8) | (rgba << 24));
}

} // namespace orx
