#include "lua_widgets/lua_platform_gui_extensions.h"

namespace orx
{

void RegisterLuaPlatformGUIExtensions(lua_State*, const char*) {}
void RegisterShowContextMenu(lua_State*, const char*) {}

namespace ui
{
void DeclareLuaWidgetClasses(lua_State*) {}
} // namespace ui

} // namespace orx
