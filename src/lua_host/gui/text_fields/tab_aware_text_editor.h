#pragma once

#include "lua_host/gui/text_fields/field_text_editor.h"
#include "lua_host/gui/text_fields/script_field_listener.h"

namespace orx
{

/** The single-line text field a component shows for its scripts (`platformGUI.showTextField`). Despite its name it
    wraps and takes several lines when opened in multi-line mode. */
class TabAwareTextEditor final : public FieldTextEditor
{
};

/** Reports the edits of a component's single-line field to its scripts, with the component as the state's current
    component for each call. Made with each field and destroyed with it. */
class LuaTextFieldListener final : public ScriptFieldListener
{
public:
    explicit LuaTextFieldListener(LuaComponent& component) : ScriptFieldListener(component, text_fields::Kind::singleLine)
    {}
};

} // namespace orx
