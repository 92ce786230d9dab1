#include "lua_host/gui/dialogs/native_window_background.h"

// Xlib after JUCE: its macros (None, Bool, Status) would break JUCE's headers.
#include <X11/Xlib.h>

namespace orx
{

void SetNativeWindowBackground(juce::Component& window, juce::Colour colour)
{
    auto* peer = window.getPeer();
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return;
    // A connection of our own: a window's attributes belong to the server, whoever set them.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XColor exact{};
    exact.red = static_cast<unsigned short>(colour.getRed() * 257);
    exact.green = static_cast<unsigned short>(colour.getGreen() * 257);
    exact.blue = static_cast<unsigned short>(colour.getBlue() * 257);
    exact.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &exact) != 0)
    {
        const auto handle = reinterpret_cast<Window>(peer->getNativeHandle());
        XSetWindowBackground(display, handle, exact.pixel);
        XClearWindow(display, handle);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace orx
