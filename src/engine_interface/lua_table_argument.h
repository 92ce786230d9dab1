#pragma once

struct lua_State;

/** What a special request receives when a script passes a table: the script's state and a registry reference to
    the table (push it with lua_rawgeti(L, LUA_REGISTRYINDEX, reference)). Valid only during the request. */
struct LuaTableArgument
{
    lua_State* L;
    int reference;
};
