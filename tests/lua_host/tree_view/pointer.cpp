#include "pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tree_view_test
{

namespace
{
Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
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
    Flush();
    Pump(80);
}

void Pointer::Flush() const
{
    XFlush(AsDisplay(display));
    Pump();
}

} // namespace tree_view_test
