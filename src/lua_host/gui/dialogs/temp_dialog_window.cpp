/*
 * Sets up the dialog window's frame and hands the keyboard focus it receives on to its content.
 */
#include "lua_host/gui/dialogs/temp_dialog_window.h"

namespace orx
{

TempDialogWindow::TempDialogWindow() : juce::DialogWindow({}, juce::Colours::white, false, true)
{
    setTitleBarHeight(0);
    setDropShadowEnabled(true);
    setResizable(false, false);
    setAlwaysOnTop(true);
}

void TempDialogWindow::focusGained(FocusChangeType)
{
    // A component that is not showing cannot take the focus, so the window keeps it then.
    if (auto* content = getContentComponent(); content != nullptr && content->isShowing())
        content->grabKeyboardFocus();
}

TempDialogWindow* TempDialogWindow::Enclosing(juce::Component& component)
{
    return component.findParentComponentOfClass<TempDialogWindow>();
}

} // namespace orx
