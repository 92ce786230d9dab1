#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace orx
{

/** One button of a message box: its text, the result it gives, and the key it answers to (Return, Escape, or 0
    for none: a button that loses work takes a deliberate click or Space on it). */
struct MessageBoxButton
{
    const char* text; ///< UTF-8
    int result;
    int key;
};

/** A modal alert window without icon in the product's look, centred on `around`; the result of the button (or
    key) that closed it, 0 when it closed otherwise. Every box of the program answers the same keys, as the
    desktop's own dialogs do: Return and Space press the button that has the keyboard focus (the Return button as
    the box opens, ringed so the user sees it); Return on the box itself, when no button of it has the focus,
    presses the Return button, and Escape presses the Escape button wherever the focus is. A box without an
    Escape button closes on Escape. The message is also the box's description, which a screen reader reads. */
int RunMessageBox(juce::Component* around, const juce::String& title, const juce::String& message,
                  std::initializer_list<MessageBoxButton> buttons);

} // namespace orx
