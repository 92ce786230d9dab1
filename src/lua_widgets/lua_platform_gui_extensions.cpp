/*
 * Gathers the registration of the Lua widgets into one function and puts it in the editor's
 * extension slot, from where it is run for a state. The component and tree view bindings are
 * guarded by a global flag in that state.
 */
#include "lua_widgets/lua_platform_gui_extensions.h"

#include "lua_host/gui/component/editor_extensions.h"
#include "lua_host/gui/drawing/painter_object.h"
#include "lua_widgets/component_classes.h"
#include "lua_widgets/scaled_popup_value.h"
#include "lua_widgets/scaled_popup_value_editor.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "lua_widgets/waveform.h"

namespace orx
{

namespace
{
constexpr const char* kInitializedGlobal = "__lua_platform_gui_extensions_initialized";
} // namespace

void RegisterLuaPlatformGUIExtensions(lua_State* L, const char* tableName)
{
    lua_getglobal(L, kInitializedGlobal);
    // The flag belongs to the state, not to the table: a second call with another table name also
    // registers nothing.
    const bool initialized = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (initialized)
        return;
    lua_pushboolean(L, 1);
    lua_setglobal(L, kInitializedGlobal);

    ui::BindComponentClasses(L, tableName);
    TreeView::AddLuaBinding(L, tableName);
}

void RegisterLuaWidgets(lua_State* L)
{
    RegisterLuaPlatformGUIExtensions(L, "platformGUI");
    RegisterShowContextMenu(L, "platformGUI");
    ui::DeclareLuaWidgetClasses(L);
}

void InstallLuaWidgets()
{
    // Only the function's address is stored; nothing is registered until it is called with a
    // state.
    EditorExtensions::Slot().store(&RegisterLuaWidgets);
}

namespace ui
{
void DeclareLuaWidgetClasses(lua_State* L)
{
    ScaledPopupValue::declare_lua(L);
    ScaledPopupValueEditor::declare_lua(L);
    PainterObject::declare_lua(L);
    Waveform::declare_lua(L);
}
} // namespace ui

} // namespace orx
