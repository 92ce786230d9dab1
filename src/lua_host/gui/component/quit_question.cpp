#include "lua_host/gui/component/quit_question.h"

#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/lua_gui_registry.h"

namespace orx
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

bool AskComponent(LuaComponent& component)
{
    lua_State* L = component.GetLuaState();
    if (L == nullptr)
        return true;
    const LuaComponent::ScriptCall call(component);
    if (!IsMainComponentOfItsState(component, L))
        return true;
    const int top = lua_gettop(L);
    bool allowed = true;
    if (lua_component_detail::PushCallback(L, "kx4MayQuit"))
    {
        if (lua_pcall(L, 0, 1, 0) != 0)
            lua_component_detail::PrintError(L);
        else
            allowed = !(lua_isboolean(L, -1) && lua_toboolean(L, -1) == 0);
    }
    lua_settop(L, top);
    return allowed;
}

} // namespace

bool EditorScriptsAllowQuit()
{
    for (LuaComponent* component : lua_component_sets::LiveComponents())
    {
        // A question's own loop may close components: each is checked again before it is asked.
        if (lua_component_sets::IsLive(component) && !AskComponent(*component))
            return false;
    }
    return true;
}

} // namespace orx
