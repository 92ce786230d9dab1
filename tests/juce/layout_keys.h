#pragma once

// Typing keys of the X server's own keyboard layout (support/keyboard_layout.h sets it) through its test extension,
// as a user types them: a keysym is found on its key and level, and Shift or AltGr is held for it. Xlib's headers
// stay in layout_keys.cpp: their macros (KeyPress, None, Bool) break the framework's names.

struct _XDisplay;

namespace kx4::testing
{

/** The test's own connection to the display, typing the keys of its current layout. */
class LayoutKeys
{
public:
    LayoutKeys();
    ~LayoutKeys();
    LayoutKeys(const LayoutKeys&) = delete;
    LayoutKeys& operator=(const LayoutKeys&) = delete;

    /** Presses and releases the key that gives `keysym`, with the modifiers its level needs; false when no key of
        the layout's first group gives it. */
    bool Type(unsigned long keysym);

private:
    void Press(unsigned char code, bool down);

    _XDisplay* display_;
};

} // namespace kx4::testing
