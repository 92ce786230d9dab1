#pragma once

#include <lua.hpp>

#include "core/base_services.h"

// Lua states of the scripting host: tagged with the native object that owns them, and carrying the instance's Lua
// lock in their registry under "GlobalLuaLock". Every native entry into a state holds that lock; the functions
// here take none.

// Makes a state with no library open. Stores `owner` under a private registry key, the lock (when not null) under
// "GlobalLuaLock", and sets the global `luaStatePointer` to the state's own address. The lock goes in at once, so
// that every reader of the state (the engine, parameter listeners, the editor) finds the real one from the start.
lua_State* NewTaggedLuaState(void* owner, orx::MutexHandle lock);

// The owner given at creation, or null when the state carries none.
void* GetLuaStateOwner(lua_State* L);

// Closes the state: every object is collected and its __gc metamethods run.
void CloseLuaState(lua_State* L);

// Stores the lock under "GlobalLuaLock". When a non-null handle is already stored nothing changes and one line goes
// to the error stream: "LuaSetLock error: called twice with the same mutex handle" or "... with different mutex
// handles". A null handle stores nothing a later call would be refused for.
void LuaSetLock(lua_State* L, orx::MutexHandle lock);

namespace orx
{

// The handle stored under "GlobalLuaLock", or null when there is none.
MutexHandle LuaGetLock(lua_State* L);

} // namespace orx
