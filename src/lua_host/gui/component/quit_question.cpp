/*
 * Calls kx4MayQuit through CallEveryEditor and hands its answer to the caller.
 */
#include "lua_host/gui/component/quit_question.h"

#include "lua_host/gui/component/editor_callbacks.h"

namespace orx
{

bool EditorScriptsAllowQuit()
{
    return lua_component_detail::CallEveryEditor("kx4MayQuit", true);
}

} // namespace orx
