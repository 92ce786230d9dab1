#include "lua_host/gui/component/keep_unsaved_work.h"

#include "lua_host/gui/component/editor_callbacks.h"

namespace orx
{

void EditorScriptsKeepUnsavedWork()
{
    // Every editor is told, whatever another one's callback returned.
    lua_component_detail::CallEveryEditor("kx4KeepUnsavedWork", false);
}

} // namespace orx
