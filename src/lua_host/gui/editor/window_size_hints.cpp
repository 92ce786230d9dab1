#include "lua_host/gui/editor/window_size_hints.h"

#include <cstdint>

// Xlib after JUCE: its macros (None, Bool, Status) would break JUCE's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orx
{

void PublishMinimumWindowSize(juce::ComponentPeer& peer, int width, int height)
{
    if (peer.getNativeHandle() == nullptr || width <= 0 || height <= 0)
        return;
    // The framework's own hints go out on its connection; a round trip there (it asks the server for the
    // pointer) sends them before the ones below, which would otherwise be overwritten.
    juce::Desktop::getMousePosition();
    // A connection of our own: a window's properties belong to the server, whoever sets them.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer.getNativeHandle()));
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display, window, &hints, &supplied);
    if ((hints.flags & PMinSize) == 0 || hints.min_width != width || hints.min_height != height)
    {
        hints.flags |= PMinSize;
        hints.min_width = width;
        hints.min_height = height;
        XSetWMNormalHints(display, window, &hints);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace orx
