#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The single-line text field a component shows while the scripts edit one value. The field is a child of the
    component; the listener reports its edits back to the scripts. A handler of the field holds it too while it
    runs, so that a script removing the field from inside that handler does not destroy it under the handler. */
struct SingleLineTextFieldSlot
{
    // Declared before the field so that the field, which points at it, goes first.
    std::unique_ptr<juce::TextEditor::Listener> listener;
    std::shared_ptr<juce::TextEditor> field;
    std::int32_t lastTextHeight = 0;
    std::int32_t lastTextWidth = 0;
    /** Ends a running edit the way the scripts' own stop request does. Set by whoever starts the field; the
        component calls it before it closes a state of its own. */
    std::function<void()> stopEditing;
};

/** The multi-line text field a component shows for the scripts. The field may be shared with the script object
    that drives it, so it can outlive the component's hold on it. */
struct MultiLineTextFieldSlot
{
    std::unique_ptr<juce::TextEditor::Listener> listener;
    std::shared_ptr<juce::TextEditor> field;
    std::int32_t lastTextWidth = 0;
    std::int32_t lastTextHeight = 0;
};

} // namespace orx
