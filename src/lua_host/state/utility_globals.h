#pragma once

#include <lua.hpp>

// The utility globals every state of the host has.

namespace orx
{

// msleep, timestamp, c_traceback, stringToPtr, ptrToString and pcallLocked.
void RegisterUtilityGlobals(lua_State* L);

// debugPrint: its arguments' tostring texts, each followed by a tab, then a newline, to the standard output, which
// is flushed (Linux has no debugger output channel).
void RegisterDebugPrint(lua_State* L);

// isDebugBuild (false), getBitness (64) and getProcessorFamily ("Intel").
void RegisterBuildGlobals(lua_State* L);

// print as stock Lua has it, flushing the standard output after every call.
int LuaFlushingPrint(lua_State* L);

} // namespace orx
