/*
 * Makes the two statically linked socket cores available to require by storing their open
 * functions in package.preload, with the stack restored on return and on exceptions.
 */
#include "platform/luaintf/LuaSocketCores.h"

#include <lua.hpp>

#include "platform/luaintf/LuaException.h"
#include "platform/luaintf/LuaUserdata.h"

// Entry points of the static cores (C linkage, from lua-socket-dev).
extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace kx4::luasocket
{

void PreloadCores(lua_State* L)
{
    LuaIntf::detail::StackRestore restore(L);
    lua_pushliteral(L, "package");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1))
    {
        throw LuaIntf::LuaException("the package library is not open");
    }
    lua_pushliteral(L, "preload");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1))
    {
        throw LuaIntf::LuaException("package.preload is missing");
    }
    // The open function is only stored here; it runs when a script first requires that name.
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "liborx.socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "liborx.mime.core");
}

} // namespace kx4::luasocket
