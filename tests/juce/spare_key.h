#pragma once

// Typing a chosen keysym into a framework window through the X server's test extension: the keysym goes on a keycode
// the server's keymap leaves empty, so no layout has to have it. The test changes the server's keymap and so runs on
// a display of its own.

#include "support/message_loop.h"

#include <juce_gui_basics/juce_gui_basics.h>

// After the framework: Xlib's macros (None, Bool) break the headers included after them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kx4::testing
{

/** The test's own connection and a keycode without keysyms, emptied again when it goes. */
class SpareKey
{
public:
    SpareKey() : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(display_, &first, &last);
        KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
        for (int code = last; code >= first && code_ == 0; --code)
        {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - first) * perCode + i] == NoSymbol;
            if (empty)
                code_ = static_cast<KeyCode>(code);
        }
        XFree(map);
    }
    ~SpareKey()
    {
        if (code_ != 0)
            Map(NoSymbol);
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    SpareKey(const SpareKey&) = delete;
    SpareKey& operator=(const SpareKey&) = delete;

    /** Whether keys can be typed at all: the server has the test extension and a free keycode. */
    bool Usable() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return code_ != 0 && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    /** Puts `symbol` on the key, lets the framework's connection take in the new keymap, and presses the key. */
    void Type(KeySym symbol)
    {
        Map(symbol);
        Pump(200);
        XTestFakeKeyEvent(display_, code_, True, CurrentTime);
        XTestFakeKeyEvent(display_, code_, False, CurrentTime);
        XSync(display_, False);
    }

private:
    void Map(KeySym symbol)
    {
        XChangeKeyboardMapping(display_, code_, 1, &symbol, 1);
        XSync(display_, False);
    }

    Display* display_;
    KeyCode code_ = 0;
};

/** Shows `editor` in a window of its own with the keyboard focus; whether it got there. */
inline bool ShowFocused(juce::TextEditor& editor)
{
    editor.setSize(300, 40);
    editor.addToDesktop(0);
    editor.setVisible(true);
    return PumpUntil([&] {
        editor.toFront(true);
        editor.grabKeyboardFocus();
        return editor.getPeer() != nullptr && editor.getPeer()->isFocused() && editor.hasKeyboardFocus(false);
    });
}

} // namespace kx4::testing
