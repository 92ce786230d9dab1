/*
 * Runs one named callback in every open editor by walking the live components and passing over
 * those that are not the main component of their Lua state. Each call takes the component's
 * script-call guard before it touches the Lua stack, and restores the stack height afterwards.
 */
#include "lua_host/gui/component/editor_callbacks.h"

#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/lua_gui_registry.h"

namespace orx::lua_component_detail
{
namespace
{

bool IsMainComponentOfItsState(LuaComponent& component, lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kMainComponent);
    const bool isMain = lua_touserdata(L, -1) == &component;
    lua_pop(L, 1);
    return isMain;
}

/** False only when the component is a main one whose callback ran and returned false. */
bool CallInComponent(LuaComponent& component, const char* name)
{
    lua_State* L = component.GetLuaState();
    if (L == nullptr)
        return true;
    const LuaComponent::ScriptCall call(component);
    if (!IsMainComponentOfItsState(component, L))
        return true;
    const int top = lua_gettop(L);
    bool answer = true;
    if (PushCallback(L, name))
    {
        // Whether the call succeeds or fails, one value is left on the stack: the result or the
        // error. Only a real boolean false counts as a no; nil does not.
        if (lua_pcall(L, 0, 1, 0) != 0)
            PrintError(L);
        else
            answer = !(lua_isboolean(L, -1) && lua_toboolean(L, -1) == 0);
    }
    lua_settop(L, top);
    return answer;
}

} // namespace

bool CallEveryEditor(const char* name, bool stopAtNo)
{
    // The list is a copy, so callbacks may create or destroy components during the round.
    // Components created meanwhile are not called.
    for (LuaComponent* component : lua_component_sets::LiveComponents())
    {
        if (lua_component_sets::IsLive(component) && !CallInComponent(*component, name) && stopAtNo)
            return false;
    }
    return true;
}

} // namespace orx::lua_component_detail
