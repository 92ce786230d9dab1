#pragma once

#include <lua.hpp>

namespace orx
{

// The orx library: orx.createTable(arraySize, recordSize) makes an empty table with room for that many elements.
// Registers the global `orx` and package.loaded.orx; returns the table.
int OpenOrxLibrary(lua_State* L);

} // namespace orx
