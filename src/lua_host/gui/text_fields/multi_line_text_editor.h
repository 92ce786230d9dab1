#pragma once

#include "lua_host/gui/text_fields/field_text_editor.h"
#include "lua_host/gui/text_fields/script_field_listener.h"

namespace orx
{

/** The multi-line text field a component shows for its scripts (`platformGUI.showMultiLineTextField`). It lives
    beside the component's single-line field and shares its registry values and callback names. */
class MultiLineTextEditor final : public FieldTextEditor
{
public:
    /** Reports the edits of a component's multi-line field to its scripts, leaving the state's current component
        alone. One per component, made at its first multi-line field and kept for every later one. */
    class Listener final : public ScriptFieldListener
    {
    public:
        explicit Listener(LuaComponent& component) : ScriptFieldListener(component, text_fields::Kind::multiLine) {}
    };
};

} // namespace orx
