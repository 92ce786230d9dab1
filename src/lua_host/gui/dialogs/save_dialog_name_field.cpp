#include "lua_host/gui/dialogs/save_dialog_name_field.h"

namespace orx
{

juce::TextEditor* FileNameField(juce::FileBrowserComponent& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*>(child))
            return field;
    return nullptr;
}

bool FocusFileNameFirst(juce::Component& dialog, juce::FileBrowserComponent& browser)
{
    juce::TextEditor* field = FileNameField(browser);
    if (field == nullptr)
        return false;
    // A window that wants the focus keeps it for itself, where typed letters go nowhere; one that does not gives it
    // to the first component in focus order, looked for level by level: the browser first in the dialog, the field
    // first in the browser.
    dialog.setWantsKeyboardFocus(false);
    browser.setExplicitFocusOrder(1);
    field->setExplicitFocusOrder(1);
    // Taking the focus would select the whole name, extension included: the selection made here stays instead.
    field->setSelectAllWhenFocused(false);
    const juce::String name = field->getText();
    const int dot = name.lastIndexOfChar('.');
    field->setHighlightedRegion({0, dot > 0 ? dot : name.length()});
    return true;
}

} // namespace orx
