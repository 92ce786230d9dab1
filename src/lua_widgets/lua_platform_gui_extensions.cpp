#include "lua_widgets/lua_platform_gui_extensions.h"

#include "lua_widgets/painter_object.h"
#include "lua_widgets/waveform.h"

namespace orx
{

void RegisterLuaPlatformGUIExtensions(lua_State*, const char*) {}
void RegisterShowContextMenu(lua_State*, const char*) {}

namespace ui
{
void DeclareLuaWidgetClasses(lua_State* L)
{
    PainterObject::declare_lua(L);
    Waveform::declare_lua(L);
}
} // namespace ui

} // namespace orx
