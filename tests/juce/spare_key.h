#pragma once

// Typing a chosen keysym into a framework window through the X server's test extension: the keysym goes on a keycode
// the server's keymap leaves empty, so no layout has to have it. The test changes the server's keymap and so runs on
// a display of its own. Xlib's headers stay in spare_key.cpp: their macros (KeyPress, None, Bool) break the
// framework's names.

#include "support/message_loop.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct _XDisplay;

namespace kx4::testing
{

/** The test's own connection and a keycode without keysyms, emptied again when it goes. */
class SpareKey
{
public:
    SpareKey();
    ~SpareKey();
    SpareKey(const SpareKey&) = delete;
    SpareKey& operator=(const SpareKey&) = delete;

    /** Whether keys can be typed at all: the server has the test extension and a free keycode. */
    bool Usable() const;

    /** Puts the keysym on the key, lets the framework's connection take in the new keymap, and presses the key. */
    void Type(unsigned long keysym);

private:
    void Map(unsigned long keysym);

    _XDisplay* display_;
    unsigned char code_ = 0;
};

/** Shows `component` in a window of its own with the keyboard focus; whether it got there. */
inline bool ShowFocused(juce::Component& component)
{
    component.setWantsKeyboardFocus(true);
    component.setSize(300, 40);
    component.addToDesktop(0);
    component.setVisible(true);
    return PumpUntil([&] {
        component.toFront(true);
        component.grabKeyboardFocus();
        return component.getPeer() != nullptr && component.getPeer()->isFocused() && component.hasKeyboardFocus(false);
    });
}

} // namespace kx4::testing
