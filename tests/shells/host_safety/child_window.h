#pragma once

// The plug-in's own window inside the window a host holds its editor in, as X sees it.

#include <X11/Xlib.h>

#include <utility>

namespace host_safety_test
{

/** The size of the first child window of `parent`: the plug-in's own window in the host's. False (the sizes left
    as they were) when `parent` has no child, or X does not answer for it. */
inline bool ChildWindowSize(Display* display, ::Window parent, int& width, int& height)
{
    ::Window root = 0, parentOfParent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0 || count == 0)
        return false;
    XWindowAttributes attributes{};
    const bool found = XGetWindowAttributes(display, children[0], &attributes) != 0;
    XFree(children);
    width = attributes.width;
    height = attributes.height;
    return found;
}

/** The same size as a pair; {0, 0} when there is none. */
inline std::pair<int, int> ChildWindowSize(Display* display, ::Window parent)
{
    int width = 0, height = 0;
    ChildWindowSize(display, parent, width, height);
    return {width, height};
}

} // namespace host_safety_test
