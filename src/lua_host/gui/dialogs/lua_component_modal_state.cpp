/*
 * Keeps a script function in the registry under the object's address, so that a window's end can
 * call it once; destruction or Forget clears the entry.
 */
#include "lua_host/gui/dialogs/lua_component_modal_state.h"

#include "lua_host/state/lua_state.h"

namespace orx
{

LuaComponentModalState::LuaComponentModalState(lua_State* L, int functionIndex)
    : luaState_(L), luaLock_(LuaGetLock(L))
{
    // Made absolute before the key is pushed, which would shift it: with 4 values, -1 becomes 4.
    const int function = functionIndex < 0 ? lua_gettop(L) + functionIndex + 1 : functionIndex;
    lua_pushlightuserdata(L, this);
    lua_pushvalue(L, function);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

LuaComponentModalState::~LuaComponentModalState()
{
    Forget();
}

void LuaComponentModalState::modalStateFinished(int result)
{
    if (fired_)
        return;
    // Set before the call, so an end fired from inside the function returns early.
    fired_ = true;
    if (luaState_ == nullptr)
        return;
    lua_State* L = luaState_;
    const ScopedMutexLock lock(luaLock_);
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, this);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1))
    {
        lua_pushinteger(L, result);
        lua_pcall(L, 1, 0, 0);
    }
    // Drops an error message or a non-function alike.
    lua_settop(L, top);
}

void LuaComponentModalState::Forget()
{
    if (luaState_ == nullptr)
        return;
    lua_State* L = luaState_;
    luaState_ = nullptr;
    const ScopedMutexLock lock(luaLock_);
    lua_pushlightuserdata(L, this);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace orx
