#include "lua_host/gui/platform_gui/platform_gui_library.h"

namespace orx
{

void RegisterPlatformGUILibrary(lua_State* L)
{
    lua_getglobal(L, "platformGUI");
    if (!lua_istable(L, -1))
    {
        lua_newtable(L);
        lua_setglobal(L, "platformGUI");
    }
    lua_pop(L, 1);
}

} // namespace orx
