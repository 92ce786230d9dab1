#pragma once

// The test's own connection to the X server, for using an editor window as a person would: find it,
// look at it, click and drag on it. Clicks are sent to the window through the server; a drag moves the server's
// own pointer (the test extension): drag events sent to the window alone make no cable.

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <X11/keysym.h>

#include "support/screenshot.h"
#include "support/x_key_press.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>
#include <string>
#include <vector>

namespace kx4::testing
{

class XDesktop
{
public:
    XDesktop() : display_(XOpenDisplay(nullptr)) {}
    ~XDesktop()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    Display* get() const { return display_; }

    /** The first mapped child of `parent` of the given size, 0 when there is none. */
    Window ChildOfSize(Window parent, int width, int height) const
    {
        Window root = 0, parentOfParent = 0, found = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, parent, &root, &parentOfParent, &children, &count) != 0)
        {
            for (unsigned i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && attributes.width == width && attributes.height == height)
                    found = children[i];
            }
            XFree(children);
        }
        return found;
    }

    /** What the window shows now. */
    juce::Image Capture(Window window, int width, int height) const
    {
        juce::Image shot(juce::Image::RGB, width, height, true);
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return shot;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                shot.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(0xFF000000u | XGetPixel(image, x, y))));
        XDestroyImage(image);
        return shot;
    }

    void Press(Window window, juce::Point<int> at) const { Button(window, ButtonPress, at); }
    void Release(Window window, juce::Point<int> at) const { Button(window, ButtonRelease, at); }

    /** A left click at `at` of the window, sent to it through the server. */
    void Click(Window window, juce::Point<int> at) const
    {
        Press(window, at);
        Release(window, at);
    }

    /** A drag with the server's own pointer, as a hand on the mouse makes it: press at `from`, move there in
        steps, release at `to`. `pump` lets the editor answer between the steps. */
    template <typename Pump>
    void PointerDrag(Window window, juce::Point<int> from, juce::Point<int> to, Pump pump) const
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &rootX, &rootY, &child);
        const auto move = [&](juce::Point<int> at) {
            XTestFakeMotionEvent(display_, -1, rootX + at.x, rootY + at.y, CurrentTime);
            XFlush(display_);
            pump();
        };
        move(from);
        XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
        XFlush(display_);
        pump();
        constexpr int kSteps = 16;
        for (int step = 1; step <= kSteps; ++step)
            move(from + (to - from) * step / kSteps);
        XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
        XFlush(display_);
        pump();
    }

    /** Where the window's top-left corner is on the screen. */
    juce::Point<int> ScreenPosition(Window window) const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y};
    }

    /** The screen's mapped top-level windows, bottom first, with their places. */
    std::vector<juce::Rectangle<int>> TopLevelWindows() const
    {
        std::vector<juce::Rectangle<int>> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0)
        {
            for (unsigned i = 0; i < count; ++i)
            {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display_, children[i], &a) != 0 && a.map_state == IsViewable)
                    found.push_back({a.x, a.y, a.width, a.height});
            }
            XFree(children);
        }
        return found;
    }

    /** A click with the server's own pointer at a point of the screen, as a hand makes it; `pump` runs between the
        steps. Two clicks in a row make a double click. */
    template <typename Pump>
    void ClickScreen(juce::Point<int> at, Pump pump, int clicks = 1) const
    {
        XTestFakeMotionEvent(display_, -1, at.x, at.y, CurrentTime);
        XFlush(display_);
        pump(80);
        for (int i = 0; i < clicks; ++i)
        {
            XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
            XFlush(display_);
            pump(30);
            XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
            XFlush(display_);
            pump(clicks > 1 ? 30 : 150);
        }
        pump(150);
    }

    /** Types the text (ASCII letters, digits and spaces) and keys through the server's keyboard. */
    template <typename Pump>
    void Key(KeySym key, Pump pump, bool shift = false) const
    {
        const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(display_, key);
        PressKey(display_, code, shift ? shiftCode : 0);
        XFlush(display_);
        pump(40);
    }

    template <typename Pump>
    void Type(const std::string& text, Pump pump) const
    {
        for (char c : text)
        {
            if (c == ' ')
                Key(XK_space, pump);
            else if (c >= 'A' && c <= 'Z')
                Key(static_cast<KeySym>(c - 'A' + 'a'), pump, true);
            else
                Key(static_cast<KeySym>(c), pump);
        }
    }

    /** Keys go to the window under the pointer again, as a window manager sees to once a focused window closes
        (without one the server's focus goes nowhere). */
    void FocusFollowsPointer() const
    {
        XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
        XFlush(display_);
    }

    /** What the whole screen shows now. */
    juce::Image CaptureScreen() const
    {
        const Screen* screen = DefaultScreenOfDisplay(display_);
        return Capture(DefaultRootWindow(display_), WidthOfScreen(screen), HeightOfScreen(screen));
    }

private:
    void Button(Window window, int type, juce::Point<int> at) const
    {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display_;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display_);
        event.xbutton.x = at.x;
        event.xbutton.y = at.y;
        event.xbutton.button = Button1;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        event.xbutton.time = CurrentTime;
        XSendEvent(display_, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush(display_);
    }

    Display* display_;
};

/** The screen's topmost window (a dialog just opened), saved as a screenshot. */
inline void SaveTopWindow(const XDesktop& x, const std::string& name)
{
    const auto windows = x.TopLevelWindows();
    if (!windows.empty())
        SaveScreenshot(x.CaptureScreen().getClippedImage(windows.back()), name);
}

/** A second hand on the X server: after a while it looks and acts on the screen from a thread of its own, for the
    dialogs whose own loop runs inside the click that opened them. Joined when it goes. */
class LaterHand
{
public:
    explicit LaterHand(std::function<void(const XDesktop&)> act, int delayMilliseconds = 1200)
        : thread_([act = std::move(act), delayMilliseconds] {
              std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
              const XDesktop x;
              if (x.get() != nullptr)
                  act(x);
          })
    {
    }
    ~LaterHand() { thread_.join(); }

private:
    std::thread thread_;
};

} // namespace kx4::testing
