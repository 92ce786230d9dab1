#pragma once

// The test's own connection to the X server, for using the plug-in's editor window as a person would: find it,
// look at it, click and drag on it. Clicks are sent to the window through the server; a drag moves the server's
// own pointer (the test extension): drag events sent to the window alone make no cable.

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <initializer_list>

namespace editor_app_test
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

} // namespace editor_app_test
