/*
 * Borrows one empty keycode of the server's keymap, gives it a keysym before each press and
 * empties it on destruction. `code_` stays 0 when no display opened or no keycode is free, so
 * Usable() has to be true before Type() is called.
 */
#include "juce/spare_key.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kx4::testing
{

SpareKey::SpareKey() : display_(XOpenDisplay(nullptr))
{
    if (display_ == nullptr)
        return;
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display_, &first, &last);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
    for (int code = last; code >= first && code_ == 0; --code)
    {
        bool empty = true;
        // A keycode owns `perCode` entries in a row: with `first` 8 and `perCode` 7, keycode 10
        // starts at entry 14.
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        if (empty)
            code_ = static_cast<KeyCode>(code);
    }
    XFree(map);
}

SpareKey::~SpareKey()
{
    if (code_ != 0)
        Map(NoSymbol);
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

bool SpareKey::Usable() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return code_ != 0 && XTestQueryExtension(display_, &event, &error, &major, &minor);
}

void SpareKey::Type(unsigned long keysym)
{
    Map(keysym);
    // Without this wait the framework could still read the press with the old keysym.
    Pump(200);
    XTestFakeKeyEvent(display_, code_, True, CurrentTime);
    XTestFakeKeyEvent(display_, code_, False, CurrentTime);
    XSync(display_, False);
}

void SpareKey::Map(unsigned long keysym)
{
    KeySym symbol = keysym;
    XChangeKeyboardMapping(display_, code_, 1, &symbol, 1);
    XSync(display_, False);
}

} // namespace kx4::testing
