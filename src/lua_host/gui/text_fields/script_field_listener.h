#pragma once

#include "lua_host/gui/text_fields/field_text_editor.h"
#include "lua_host/gui/text_fields/text_field_scripts.h"

namespace orx
{

class LuaComponent;

/** Passes a field's events to the scripts of the component that shows it (text_field_scripts.h): text changes,
    Return and Escape (which end the edit), focus loss (the field takes the focus back while the edit has an
    owner), Tab and the visible area. A script may destroy the listener from inside any of these; none touches the
    listener after calling the scripts. */
class ScriptFieldListener : public TextFieldListener
{
public:
    ScriptFieldListener(LuaComponent& component, text_fields::Kind kind) : component_(component), kind_(kind) {}

    void textEditorTextChanged(juce::TextEditor& field) override;
    void textEditorReturnKeyPressed(juce::TextEditor& field) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& field) override;
    void textEditorFocusLost(juce::TextEditor& field) override;
    void tabPressed(juce::TextEditor& field, bool shift) override;
    void visibleAreaChanged(juce::TextEditor& field, juce::Rectangle<int> area) override;

private:
    LuaComponent& component_;
    const text_fields::Kind kind_;
};

} // namespace orx
