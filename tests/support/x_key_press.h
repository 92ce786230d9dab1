#pragma once

// One key pressed and let go through the X server's keyboard (the XTest extension), as a user's would be: the
// program under test sees it as it sees a real one, through its focus and its input method.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kx4::testing
{

/** Presses and lets go the key `code`, with the key `held` (Shift, Control; 0 for none) down around it. The events
    are queued: the caller flushes them. */
inline void PressKey(Display* display, KeyCode code, KeyCode held = 0)
{
    if (held != 0)
        XTestFakeKeyEvent(display, held, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (held != 0)
        XTestFakeKeyEvent(display, held, False, CurrentTime);
}

} // namespace kx4::testing
