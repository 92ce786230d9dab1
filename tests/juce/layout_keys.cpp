/*
 * Looks a keysym up in the display's keymap and plays the key events that produce it, on a
 * connection opened at construction and closed at destruction. When no key has the keysym, or a
 * modifier it needs has no keycode, the call ends before the first event is sent.
 */
#include "juce/layout_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kx4::testing
{

LayoutKeys::LayoutKeys() : display_(XOpenDisplay(nullptr)) {}

LayoutKeys::~LayoutKeys()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

bool LayoutKeys::Type(unsigned long keysym)
{
    if (display_ == nullptr)
        return false;
    int first = 0, last = 0;
    XDisplayKeycodes(display_, &first, &last);
    // Levels of the first group: 1 plain, 2 with Shift, 3 with AltGr, 4 with both.
    for (unsigned int level = 0; level < 4; ++level)
        for (int code = first; code <= last; ++code)
        {
            if (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, level) != keysym)
                continue;
            const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
            const KeyCode altGr = XKeysymToKeycode(display_, XK_ISO_Level3_Shift);
            // `level` counts from 0 here: level 2 is binary 10, so AltGr alone is held.
            const bool withShift = (level & 1) != 0, withAltGr = (level & 2) != 0;
            if ((withShift && shift == 0) || (withAltGr && altGr == 0))
                return false;
            if (withShift)
                Press(shift, true);
            if (withAltGr)
                Press(altGr, true);
            Press(static_cast<unsigned char>(code), true);
            Press(static_cast<unsigned char>(code), false);
            // Modifiers go up only after the key; one left down would change what later keys type.
            if (withAltGr)
                Press(altGr, false);
            if (withShift)
                Press(shift, false);
            // Xlib buffers the events: this sends them and waits until the server has processed
            // them.
            XSync(display_, False);
            return true;
        }
    return false;
}

void LayoutKeys::Press(unsigned char code, bool down)
{
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
}

} // namespace kx4::testing
