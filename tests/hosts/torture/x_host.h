#pragma once

// The host's side of the X server: a connection of its own, its windows (each holds one or more editors), a widget
// of its own that takes the keyboard focus back as a host's text field would, and the user's hands through the
// server's test extension (clicks, drags, wheel turns, keys). The host's X error handler counts every error that
// reaches it, whichever connection it came from: none should.

#include <X11/Xlib.h>

#include <random>
#include <string>
#include <vector>

namespace torture
{

class XHost
{
public:
    XHost();
    ~XHost();
    XHost(const XHost&) = delete;
    XHost& operator=(const XHost&) = delete;

    bool Valid() const { return display_ != nullptr; }
    Display* Get() const { return display_; }

    /** A host window at this place on the screen, mapped; it holds editors at the places the host gives them. */
    Window MakeWindow(int x, int y, int width, int height);
    /** A frame for one editor inside a host window, at (x, y) of it, mapped. */
    Window MakeFrame(Window window, int x, int y, int width, int height);
    void Destroy(Window window);
    void Show(Window window, bool shown);
    void Resize(Window window, int width, int height);

    /** The host's own widget takes the keyboard focus, as when the user clicks the host's own text field. */
    void TakeFocus();

    /** Where a window's (x, y) lies on the screen. */
    void ScreenPoint(Window window, int x, int y, int& screenX, int& screenY) const;
    /** Whether the window and every window above it are mapped. */
    bool Viewable(Window window) const;

    void Click(int x, int y, unsigned button = 1);
    void Drag(int fromX, int fromY, int toX, int toY, int steps);
    void Wheel(int x, int y, bool up, int turns);
    /** Presses and releases the key of this keysym, with Shift when `shifted`. */
    void Key(unsigned long keysym, bool shifted = false);
    void Flush();

    /** Reads and drops the host's own events, as its loop would. */
    void DrainEvents();

    /** The X errors that reached the host's handler since the last call, described; and forgets them. */
    std::vector<std::string> TakeErrors();
    /** Whether the process's X error handler is still the host's. */
    static bool HandlerIsHosts();

private:
    Display* display_ = nullptr;
    Window widgetWindow_ = 0;
    Window focusWidget_ = 0;
};

} // namespace torture
