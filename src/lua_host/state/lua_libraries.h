#pragma once

#include <lua.hpp>

// Opening a state's libraries. The standard libraries come configured for the host: print flushes after every
// call, io.popen is withdrawn (utf8.popen takes its place), native modules cannot be loaded, package.path has the
// host's default, and every loader reads precompiled chunks in the system's own format where it reads any.
// os.setlocale never touches the process's locale, which belongs to the host: the Lua build itself reads and writes
// numbers, formats and classifies characters in the "C" locale whatever the host's.

// Opens base, package, table, io, os, string, math and debug, each through a Lua call with its name as the one
// argument (base with ""), and last InitLuaEnvironment with "liborx".
void OpenLuaLibraries(lua_State* L);

// Defines the utility globals and opens the liborx libraries (utf8, crypto, zlib, orx, uuid, the socket and mime
// cores) with their globals, package.loaded entries and places in the table `liborx`. A lua_CFunction: call it
// through Lua.
int InitLuaEnvironment(lua_State* L);

// LuaSocket's mime core under the name of the liborx module "liborx.mime.core", exported from the plug-in
// libraries. A lua_CFunction: call it through Lua; registers the global `mime` and returns its table.
extern "C" __attribute__((visibility("default"))) int luaopen_liborx_mime_core(lua_State* L);

namespace orx
{

// The package.path that a state starts with when the environment does not set one.
inline constexpr const char* kDefaultPackagePath = "./?.lua;!/lua/?.lua;!/lua/?/init.lua;!/?.lua;!/?/init.lua";

} // namespace orx
