#pragma once

#include <lua.hpp>

namespace orx
{

// The utf8 library: files, folders, processes, environment and desktop services with UTF-8 texts, plus natural
// sorting and case mapping. Registers the global `utf8` and package.loaded.utf8, defines its Lua members
// (utf8.loadfile, utf8.sort, utf8.replaceBuiltIns) and returns the table. Only utf8.popen runs a shell; it and
// utf8.execute run commands in the standalone program only, never in a plug-in's host.
int OpenUtf8Library(lua_State* L);

} // namespace orx
