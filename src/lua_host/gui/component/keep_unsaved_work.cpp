#include "lua_host/gui/component/keep_unsaved_work.h"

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

void TellComponent(LuaComponent& component)
{
    lua_State* L = component.GetLuaState();
    if (L == nullptr)
        return;
    const LuaComponent::ScriptCall call(component);
    if (!IsMainComponentOfItsState(component, L))
        return;
    const int top = lua_gettop(L);
    if (lua_component_detail::PushCallback(L, "kx4KeepUnsavedWork") && lua_pcall(L, 0, 0, 0) != 0)
        lua_component_detail::PrintError(L);
    lua_settop(L, top);
}

} // namespace

void EditorScriptsKeepUnsavedWork()
{
    for (LuaComponent* component : lua_component_sets::LiveComponents())
        if (lua_component_sets::IsLive(component))
            TellComponent(*component);
}

} // namespace orx
