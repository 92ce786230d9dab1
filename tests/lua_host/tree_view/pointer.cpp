#include "pointer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tree_view_test
{

namespace
{
Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

// The framework's view of the pointer: it changes only once the program has taken the server's events.
juce::MouseInputSource MainSource()
{
    return juce::Desktop::getInstance().getMainMouseSource();
}
} // namespace

Pointer::Pointer() : display(XOpenDisplay(nullptr)) {}

Pointer::~Pointer()
{
    if (display != nullptr)
        XCloseDisplay(AsDisplay(display));
}

void Pointer::Click(juce::Point<int> screen, unsigned button, int count) const
{
    // Separate clicks: wait out the time in which the framework still counts a press as part of a series (twice
    // the double-click time for a third click).
    static juce::uint32 lastClick = 0;
    const juce::uint32 quiet = 2 * static_cast<juce::uint32>(juce::MouseEvent::getDoubleClickTimeout()) + 100;
    while (juce::Time::getMillisecondCounter() - lastClick < quiet)
        Pump();
    XTestFakeMotionEvent(AsDisplay(display), -1, screen.x, screen.y, CurrentTime);
    last = screen;
    Flush();
    for (int i = 0; i < count; ++i)
    {
        XTestFakeButtonEvent(AsDisplay(display), button, True, CurrentTime);
        Flush();
        XTestFakeButtonEvent(AsDisplay(display), button, False, CurrentTime);
        Flush();
    }
    Pump(80);
    lastClick = juce::Time::getMillisecondCounter();
}

void Pointer::Drag(juce::Point<int> from, juce::Point<int> to, unsigned button) const
{
    Click(from, button, 0); // waits out any click series, then moves there
    XTestFakeButtonEvent(AsDisplay(display), button, True, CurrentTime);
    Flush();
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
    {
        const auto at = from + (to - from) * step / kSteps;
        XTestFakeMotionEvent(AsDisplay(display), -1, at.x, at.y, CurrentTime);
        Flush();
    }
    XTestFakeButtonEvent(AsDisplay(display), button, False, CurrentTime);
    last = to;
    Flush();
    Pump(80);
}

void Pointer::Press(juce::Point<int> screen, unsigned button) const
{
    Click(screen, button, 0);
    XTestFakeButtonEvent(AsDisplay(display), button, True, CurrentTime);
    Flush();
    PumpUntil([] { return MainSource().getCurrentModifiers().isAnyMouseButtonDown(); });
}

void Pointer::MoveTo(juce::Point<int> screen) const
{
    constexpr int kSteps = 4;
    const auto from = last;
    for (int step = 1; step <= kSteps; ++step)
    {
        const auto at = from + (screen - from) * step / kSteps;
        XTestFakeMotionEvent(AsDisplay(display), -1, at.x, at.y, CurrentTime);
        Flush();
    }
    last = screen;
    PumpUntil([screen] { return MainSource().getScreenPosition().roundToInt() == screen; });
    Pump(60);
}

void Pointer::Release(unsigned button) const
{
    XTestFakeButtonEvent(AsDisplay(display), button, False, CurrentTime);
    Flush();
    PumpUntil([] { return !MainSource().getCurrentModifiers().isAnyMouseButtonDown(); });
    Pump(80);
}

juce::Image Pointer::Capture(juce::Rectangle<int> area) const
{
    juce::Image shot(juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    XImage* image = XGetImage(AsDisplay(display), DefaultRootWindow(AsDisplay(display)), area.getX(), area.getY(),
                              static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            shot.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(0xFF000000u | XGetPixel(image, x, y))));
    XDestroyImage(image);
    return shot;
}

void Pointer::Flush() const
{
    XFlush(AsDisplay(display));
    Pump();
}

} // namespace tree_view_test
