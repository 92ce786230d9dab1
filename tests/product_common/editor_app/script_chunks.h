#pragma once

// Running the editor scripts' chunks in a plain Lua state from a test: an error fails the test and says why.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace editor_app_test
{

/** Runs the chunk; an error fails the test with Lua's message. */
inline void RunChunk(lua_State* L, const std::string& chunk)
{
    if (luaL_dostring(L, chunk.c_str()) != 0)
    {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
}

/** The expression's value through `tostring`; "<error>" and a failed test when it raises an error. */
inline std::string Evaluate(lua_State* L, const std::string& expression)
{
    std::string result = "<error>";
    if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0)
        result = lua_tostring(L, -1);
    else
        ADD_FAILURE() << lua_tostring(L, -1);
    lua_settop(L, 0);
    return result;
}

} // namespace editor_app_test
