#pragma once

#include <lua.hpp>

#include <string>

// Running test chunks in a state and reading their results as text.

namespace kx4::testing
{

/** Runs the chunk; "" on success, else the error message. The stack is emptied. */
inline std::string RunLuaChunk(lua_State* L, const std::string& code)
{
    std::string error;
    if (luaL_dostring(L, code.c_str()) != 0)
        error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
}

/** The results of an expression list, each through tostring, joined by spaces; "error: " and the message (the
    chunk position Lua puts in front cut off) when it raises. The stack is emptied. */
inline std::string EvalLuaChunk(lua_State* L, const std::string& code)
{
    const std::string chunk = "return (function(...) local t = {} for i = 1, select('#', ...) do "
                              "t[i] = tostring((select(i, ...))) end return table.concat(t, ' ') end)(" +
                              code + ")";
    std::string result;
    if (luaL_dostring(L, chunk.c_str()) != 0)
    {
        std::string message = lua_tostring(L, -1);
        const std::string position = "]:1: ";
        if (const auto end = message.find(position); message.rfind("[string ", 0) == 0 && end != std::string::npos)
            message.erase(0, end + position.size());
        result = "error: " + message;
    }
    else
        result = lua_tostring(L, -1);
    lua_settop(L, 0);
    return result;
}

} // namespace kx4::testing
