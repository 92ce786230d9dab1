/*
 * Each handler adds the component and the kind of field to the event and makes one call as its
 * last step, so nothing here is read after the scripts have run.
 */
#include "lua_host/gui/text_fields/script_field_listener.h"

namespace orx
{
namespace
{

// Unchecked cast: this listener may be attached to a FieldTextEditor only.
FieldTextEditor& AsField(juce::TextEditor& field)
{
    return static_cast<FieldTextEditor&>(field);
}

} // namespace

void ScriptFieldListener::textEditorTextChanged(juce::TextEditor& field)
{
    text_fields::ReportTextChanged(component_, kind_, AsField(field));
}

void ScriptFieldListener::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return and Escape differ only in the first flag, which is true for Escape.
    text_fields::EndEdit(component_, kind_, false, true);
}

void ScriptFieldListener::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    text_fields::EndEdit(component_, kind_, true, true);
}

void ScriptFieldListener::textEditorFocusLost(juce::TextEditor& field)
{
    text_fields::KeepFocusWhileOwned(component_, kind_, AsField(field));
}

void ScriptFieldListener::tabPressed(juce::TextEditor& field, bool shift)
{
    text_fields::ReportTab(component_, kind_, AsField(field), shift);
}

void ScriptFieldListener::visibleAreaChanged(juce::TextEditor& field, juce::Rectangle<int> area)
{
    text_fields::ReportVisibleArea(component_, kind_, AsField(field), area);
}

} // namespace orx
