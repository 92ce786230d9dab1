#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The window of `platformGUI.showModalDialog`: borderless, without a visible title bar, always on top, with a
    drop shadow. It handles no key itself (the dialog's scripts get them all), and its close button only hides it,
    which ends its modal loop. A script may let it follow the mouse (`platformGUI.startDraggingWindow`). */
class TempDialogWindow final : public juce::DialogWindow
{
public:
    TempDialogWindow();

    bool keyPressed(const juce::KeyPress&) override { return false; }
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }
    void closeButtonPressed() override { setVisible(false); }
    /** The window passes the keyboard focus on to the dialog's component, which wants every key. */
    void focusGained(FocusChangeType) override;

    /** The nearest TempDialogWindow that holds `component`, or null. */
    static TempDialogWindow* Enclosing(juce::Component& component);
};

} // namespace orx
