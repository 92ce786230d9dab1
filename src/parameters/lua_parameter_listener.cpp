/*
 * Forwards a parameter change to a script function. ParameterChanged takes the lock, packs its
 * arguments into a Notification on its own stack and runs CallCallback through lua_cpcall, which
 * looks the function up afresh on each change, so scripts may replace it at any time.
 */
#include "parameters/lua_parameter_listener.h"

#include "lua_host/state/lua_state.h"

#include <lua.hpp>

#include <utility>

namespace
{

struct Notification
{
    // Borrowed from the listener; valid because the protected call ends before ParameterChanged
    // returns.
    const std::string* callbackName;
    std::uint64_t index;
    float value;
};

/** Runs in protected mode: a faulty callbacks table or function raises nothing beyond it. */
int CallCallback(lua_State* L)
{
    const auto* notification = static_cast<const Notification*>(lua_touserdata(L, 1));
    lua_getfield(L, LUA_GLOBALSINDEX, "callbacks");
    if (!lua_istable(L, -1))
    {
        return 0;
    }
    lua_getfield(L, -1, notification->callbackName->c_str());
    if (!lua_isfunction(L, -1))
    {
        return 0;
    }
    lua_pushnumber(L, static_cast<lua_Number>(notification->index + 1));
    lua_pushnumber(L, static_cast<lua_Number>(notification->value));
    lua_call(L, 2, 0);
    return 0;
}

} // namespace

LuaParameterListener::LuaParameterListener(lua_State* L, std::string callbackName)
    : globals_(LuaIntf::LuaRef::globals(L)), lock_(orx::LuaGetLock(L)), callbackName_(std::move(callbackName))
{}

void LuaParameterListener::ParameterChanged(std::uint64_t index, float value)
{
    // Taken before the state is even looked at, and held until the stack is restored.
    orx::ScopedMutexLock hold(lock_);
    lua_State* L = globals_.state();
    if (L == nullptr)
    {
        return;
    }
    Notification notification{&callbackName_, index, value};
    const int top = lua_gettop(L);
    lua_cpcall(L, &CallCallback, &notification); // an error in the script's function is its own business
    // A failed lua_cpcall leaves its error message on the stack; without this, repeated errors
    // would pile up.
    lua_settop(L, top);
}
