#pragma once

#include <string>

#include <lua.hpp>

/** Once per process: asks the scripts' callbacks.getDataPath for the "Fonts" and "Bitmaps" folders and hands them
    to the font and image caches. A Lua error (missing function, failing script, a result that is not text) throws
    LuaIntf::LuaException with the message and its traceback and leaves the folders to a later call. Call with the
    state's Lua lock held. */
void SetDataPathsFromLua(lua_State* L);

/** callbacks.getDataPath(name) in a protected call with a traceback handler: its first result as text, or an empty
    text when that is neither text nor a number. Throws LuaIntf::LuaException on a Lua error. */
std::string GetDataPathFromLua(lua_State* L, const char* name);
