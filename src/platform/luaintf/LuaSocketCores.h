#pragma once

struct lua_State;

namespace kx4::luasocket
{

// Puts LuaSocket's static socket and mime cores into package.preload as "liborx.socket.core" and
// "liborx.mime.core", so that scripts reach them with require. The package library must be open.
// Throws LuaIntf::LuaException when it is not.
void PreloadCores(lua_State* L);

} // namespace kx4::luasocket
