#pragma once

#include <lua.hpp>

namespace orx
{

/** Registers the native editor functions as the global table `platformGUI` (an existing table is extended). */
void RegisterPlatformGUILibrary(lua_State* L);

} // namespace orx
