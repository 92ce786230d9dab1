/*
 * Brackets an entry into a component's scripts. The guard's constructor counts the entry, takes
 * the Lua lock and swaps the registry's current component; its destructor undoes this in reverse,
 * so nested entries must end in the opposite order to their start.
 */
#include "lua_host/gui/component/script_call.h"

#include "lua_host/gui/lua_gui_registry.h"
#include "lua_host/state/lua_calls.h"
#include "platform/os/os_log.h"

namespace orx::lua_component_detail
{

bool PushCallback(lua_State* L, const char* name)
{
    if (IsLuaFunction(L, name, "callbacks"))
        return true;
    lua_pop(L, 1);
    return false;
}

const char* ErrorText(lua_State* L)
{
    // Lua owns this text, so it must be used before the value is popped.
    const char* text = lua_tostring(L, -1);
    return text != nullptr ? text : "(error object is not a string)";
}

void PrintError(lua_State* L)
{
    kx4::os::LogTextToOutput("%s\n", ErrorText(L));
}

void SetCurrentComponent(lua_State* L, LuaComponent* component)
{
    lua_pushlightuserdata(L, component);
    lua_setfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kCurrentComponent);
}

SavedCurrentComponent SavedCurrentComponent::Read(lua_State* L)
{
    SavedCurrentComponent saved;
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kCurrentComponent);
    saved.isSet = lua_islightuserdata(L, -1);
    saved.component = saved.isSet ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return saved;
}

void SavedCurrentComponent::Restore(lua_State* L) const
{
    // A null light userdata counts as set and goes back as such, not as nil.
    if (isSet)
        lua_pushlightuserdata(L, component);
    else
        lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kCurrentComponent);
}

} // namespace orx::lua_component_detail

namespace orx
{

LuaComponent::ScriptCall::ScriptCall(LuaComponent& component, Current current, Lock lock)
    : component_(component), L_(component.luaState_), setCurrent_(current == Current::set && L_ != nullptr),
      holdLock_(lock == Lock::hold)
{
    ++component_.scriptCallDepth_;
    MutexLock(component_.luaLock_);
    if (setCurrent_)
    {
        saved_ = lua_component_detail::SavedCurrentComponent::Read(L_);
        lua_component_detail::SetCurrentComponent(L_, &component_);
    }
    // With perCall the lock covers only this swap and, taken again in the destructor, the restore.
    if (!holdLock_)
        MutexUnlock(component_.luaLock_);
}

LuaComponent::ScriptCall::~ScriptCall()
{
    if (!holdLock_)
        MutexLock(component_.luaLock_);
    if (setCurrent_)
        saved_.Restore(L_);
    MutexUnlock(component_.luaLock_);
    // With two nested entries the depth goes 2, 1, 0, so the hook runs once, after the outermost
    // entry has released its lock.
    if (--component_.scriptCallDepth_ == 0)
        component_.EndOfScriptCall();
}

} // namespace orx
