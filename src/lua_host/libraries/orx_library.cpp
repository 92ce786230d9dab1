/*
 * Gives scripts a way to pass table size hints to Lua through the global `orx`.
 */
#include "lua_host/libraries/orx_library.h"

namespace orx
{
namespace
{

int LuaCreateTable(lua_State* L)
{
    const auto arraySize = luaL_optinteger(L, 1, 0);
    const auto recordSize = luaL_optinteger(L, 2, 0);
    // Negative hints count as 0, so createTable(-5, 3) asks for 0 and 3.
    lua_createtable(L, static_cast<int>(arraySize > 0 ? arraySize : 0),
                    static_cast<int>(recordSize > 0 ? recordSize : 0));
    return 1;
}

const luaL_Reg kOrxFunctions[] = {
    {"createTable", LuaCreateTable},
    {nullptr, nullptr},
};

} // namespace

int OpenOrxLibrary(lua_State* L)
{
    luaL_register(L, "orx", kOrxFunctions);
    return 1;
}

} // namespace orx
