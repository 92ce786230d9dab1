/*
 * Exposes only the update poll of painters to Lua; painting is not bound here, so scripts cannot
 * call it through this class.
 */
#include "lua_host/gui/drawing/painter_object.h"

#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{

void PainterObject::declare_lua(lua_State* L)
{
    LuaIntf::LuaBinding(L)
        .beginModule("pluginGUI")
        .beginClass<PainterObject>("PainterObject")
        .addFunction("NeedsUpdate", &PainterObject::NeedsUpdate)
        .endClass()
        .endModule();
}

} // namespace orx::ui
