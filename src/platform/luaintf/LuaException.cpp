/*
 * Turns values on the Lua stack into native exceptions, either by consuming an error value or by
 * naming the type found where another was expected.
 */
#include "platform/luaintf/LuaException.h"

#include <lua.hpp>

namespace LuaIntf
{

LuaException::LuaException(const std::string& message) : std::runtime_error(message) {}

LuaException LuaException::popFrom(lua_State* L)
{
    std::string text;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
    {
        std::size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);
        text.assign(bytes, length);
    }
    else
    {
        text = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    }
    // The text must be copied before this pop: Lua may collect the string once it leaves the
    // stack.
    lua_pop(L, 1);
    return LuaException(text);
}

LuaTypeError::LuaTypeError(int index, const std::string& message) : LuaException(message), index_(index) {}

LuaTypeError LuaTypeError::expected(lua_State* L, int index, const char* expected)
{
    return LuaTypeError(index, std::string(expected) + " expected, got " + luaL_typename(L, index));
}

} // namespace LuaIntf
