#include "platform/luaintf/LuaFunctor.h"

#include <exception>

#include "platform/luaintf/LuaStateData.h"

namespace LuaIntf::detail
{

std::string Functor::describe(const LuaTypeError& error) const
{
    if (shape_.hasSelf && error.index() == 1)
    {
        return "calling '" + name_ + "' on bad self (" + error.what() + ")";
    }
    return "bad argument #" + std::to_string(error.index() - shape_.numberShift) + " to '" + name_ + "' (" +
           error.what() + ")";
}

int invokeFunctor(lua_State* L)
{
    auto* functor = static_cast<Functor*>(userdataObject(lua_touserdata(L, lua_upvalueindex(1))));
    std::string message;
    // Lua's own errors unwind as exceptions of another type and pass through untouched.
    try
    {
        return functor->call(L);
    }
    catch (const std::exception& e)
    {
        message = e.what();
    }
    // Like luaL_error: the calling script's position, then the text.
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
    return lua_error(L);
}

void closeFunctor(lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, StateData::of(L).functorMetatable());
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, invokeFunctor, 1);
}

} // namespace LuaIntf::detail
