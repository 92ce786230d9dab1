/*
 * Drives an X display for the torture hosts: it makes windows, moves the focus, sends pointer and
 * key input through the XTest extension, and gathers X errors in one list for the whole process.
 * The constructor installs the error handler and opens the connection that the window and input
 * methods need. Those that change something end in a sync, so the server has handled the requests,
 * and any errors have come in, before the caller goes on. TakeErrors then hands over what was
 * gathered.
 */
#include "hosts/torture/x_host.h"

#include "support/x_key_press.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <mutex>

namespace torture
{
namespace
{

std::mutex gErrorsLock;
std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Xlib's default handler ends the process on a protocol error; this one notes it and returns, so
// the run goes on. A process has one such handler, so errors from a plug-in's own connections
// arrive here too, perhaps on other threads, hence the lock. The list stops growing at 1000
// entries until TakeErrors empties it.
int CountError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    const std::lock_guard<std::mutex> hold(gErrorsLock);
    if (Errors().size() < 1000)
        Errors().push_back(std::string(text) + " (request " + std::to_string(error->request_code) + "." +
                           std::to_string(error->minor_code) + ", resource " + std::to_string(error->resourceid) + ")");
    return 0;
}

} // namespace

XHost::XHost()
{
    XSetErrorHandler(&CountError);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr)
        return;
    widgetWindow_ = MakeWindow(0, 0, 120, 40);
    focusWidget_ = XCreateSimpleWindow(display_, widgetWindow_, 10, 10, 100, 20, 1, 0, 0xffffff);
    XSelectInput(display_, focusWidget_, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XMapWindow(display_, focusWidget_);
    XSync(display_, False);
}

// Closing the connection also destroys the windows made through it.
XHost::~XHost()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

Window XHost::MakeWindow(int x, int y, int width, int height)
{
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0x404040);
    XSelectInput(display_, window, StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

// The sync matters when another connection is to draw into the frame: the server must know the
// window before its id is used there.
Window XHost::MakeFrame(Window window, int x, int y, int width, int height)
{
    const Window frame = XCreateSimpleWindow(display_, window, x, y, static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, frame);
    XSync(display_, False);
    return frame;
}

void XHost::Destroy(Window window)
{
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void XHost::Show(Window window, bool shown)
{
    if (shown)
        XMapWindow(display_, window);
    else
        XUnmapWindow(display_, window);
    XSync(display_, False);
}

void XHost::Resize(Window window, int width, int height)
{
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XHost::TakeFocus()
{
    XSetInputFocus(display_, focusWidget_, RevertToParent, CurrentTime);
    XSync(display_, False);
}

// Turns a point in a window into root coordinates, the kind Click, Drag and Wheel take.
void XHost::ScreenPoint(Window window, int x, int y, int& screenX, int& screenY) const
{
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &screenX, &screenY, &child);
}

// A mapped window counts only when its ancestors are mapped as well.
bool XHost::Viewable(Window window) const
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void XHost::Click(int x, int y, unsigned button)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    Flush();
}

void XHost::Drag(int fromX, int fromY, int toX, int toY, int steps)
{
    XTestFakeMotionEvent(display_, -1, fromX, fromY, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    // Multiplying before dividing lands the last step exactly on the target: from 0 to 10 in 4
    // steps gives 2, 5, 7 and 10. With no steps the button goes down and up at the start.
    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent(display_, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps,
                             CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Flush();
}

void XHost::Wheel(int x, int y, bool up, int turns)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    for (int i = 0; i < turns; ++i)
    {
        // X reports wheel turns as buttons, 4 for up and 5 for down, with one press and release
        // for each turn.
        XTestFakeButtonEvent(display_, up ? 4 : 5, True, CurrentTime);
        XTestFakeButtonEvent(display_, up ? 4 : 5, False, CurrentTime);
    }
    Flush();
}

void XHost::Key(unsigned long keysym, bool shifted)
{
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    // A keysym that is on no key of the current layout is dropped without a press.
    if (code == 0)
        return;
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    kx4::testing::PressKey(display_, code, shifted ? shift : 0);
    Flush();
}

void XHost::Flush()
{
    XSync(display_, False);
}

void XHost::DrainEvents()
{
    while (XPending(display_) > 0)
    {
        XEvent event;
        XNextEvent(display_, &event);
    }
}

std::vector<std::string> XHost::TakeErrors()
{
    const std::lock_guard<std::mutex> hold(gErrorsLock);
    std::vector<std::string> errors;
    errors.swap(Errors());
    return errors;
}

bool XHost::HandlerIsHosts()
{
    // Xlib tells the current handler only when another is set, so the host's own is put in to find
    // out. A foreign handler is put back, leaving the state as it was found.
    const XErrorHandler current = XSetErrorHandler(&CountError);
    if (current != &CountError)
    {
        XSetErrorHandler(current);
        return false;
    }
    return true;
}

} // namespace torture
