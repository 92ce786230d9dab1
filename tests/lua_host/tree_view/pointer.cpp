/*
 * Sends pointer and key events through the X test extension on a connection of its own, then runs
 * the framework's message loop until the program has reacted. A gesture queues its fake events,
 * Flush() sends them and pumps, and the end is awaited by what the framework reports: an event's
 * position or the state of the mouse buttons. `last` carries the pointer's place between calls, so
 * Sync() and MoveTo() start where the previous gesture ended. Calls belong on the message thread
 * and need a display that opened, which IsAvailable() tells.
 */
#include "pointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>


namespace tree_view_test
{

namespace
{
Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

// The framework's view of the buttons: it changes only once the program has taken the server's events. (Its
// pointer position is no such view: that one asks the server.)
juce::MouseInputSource MainSource()
{
    return juce::Desktop::getInstance().getMainMouseSource();
}

// Where the program's last pointer event was, in any of its windows, while it lives.
class EventPosition final : private juce::MouseListener
{
public:
    // Listens on the windows open at this moment and on their children (the `true` below); a
    // window opened later is not heard. Create it before sending the move it is to notice.
    EventPosition()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            windows.emplace_back(desktop.getComponent(i));
        for (auto& window : windows)
            window->addMouseListener(this, true);
    }
    ~EventPosition() override
    {
        // A window may have been deleted while this object lived; its SafePointer is null then.
        for (auto& window : windows)
            if (window != nullptr)
                window->removeMouseListener(this);
    }

    juce::Point<int> last{-1, -1};

private:
    // The framework reports a move with a button held as a drag, so MoveTo() needs both inside a
    // gesture.
    void mouseMove(const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
    void mouseDrag(const juce::MouseEvent& e) override { last = e.getScreenPosition(); }

    std::vector<juce::Component::SafePointer<juce::Component>> windows;
};
} // namespace

void Pointer::Show(juce::Component& component, juce::Rectangle<int> bounds)
{
    component.setBounds(bounds);
    component.addToDesktop(0);
    component.setVisible(true);
    component.toFront(false);
    // At most 50 rounds of 20 ms, about a second; after that it goes on even if the window does
    // not show yet.
    for (int i = 0; i < 50 && !component.isShowing(); ++i)
        Pump();
    Pump(200);
}

void Pointer::Pump(int milliseconds)
{
    constexpr int kSlice = 10;
    for (int left = milliseconds; left > 0; left -= kSlice)
    {
        // The last slice takes just what is left: 25 ms run as 10, 10 and 5.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(std::min(left, kSlice));
    }
}

bool Pointer::PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMilliseconds);
    // The condition is asked before the clock, so one that already holds costs no wait, and one
    // met during the last pump still counts.
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        Pump(10);
    }
    return true;
}

Pointer::Pointer() : display(XOpenDisplay(nullptr)) {}

Pointer::~Pointer()
{
    if (display != nullptr)
        XCloseDisplay(AsDisplay(display));
}

void Pointer::Click(juce::Point<int> screen, unsigned button, int count, juce::ModifierKeys held) const
{
    // Separate clicks: wait out the time in which the framework still counts a press as part of a series (twice
    // the double-click time for a third click). It counts only presses within a few pixels of each other.
    static juce::uint32 lastClick = 0;
    static juce::Point<int> lastClickAt{-100, -100};
    // With a double-click time of 400 ms this is 900 ms. The statics are shared by all Pointer
    // objects, so a click in one test also holds back a near one in the next.
    const juce::uint32 quiet = 2 * static_cast<juce::uint32>(juce::MouseEvent::getDoubleClickTimeout()) + 100;
    if (std::abs(screen.x - lastClickAt.x) < 10 && std::abs(screen.y - lastClickAt.y) < 10)
        while (juce::Time::getMillisecondCounter() - lastClick < quiet)
            Pump();
    XTestFakeMotionEvent(AsDisplay(display), -1, screen.x, screen.y, CurrentTime);
    last = screen;
    Flush();
    Hold(held, true);
    // The series goes in one flush: the server stamps its presses together, so a program slow to take the first
    // one still counts them as one series.
    for (int i = 0; i < count; ++i)
    {
        // A count of 0 does not get here: Press() and Drag() use that to move without clicking.
        XTestFakeButtonEvent(AsDisplay(display), button, True, CurrentTime);
        XTestFakeButtonEvent(AsDisplay(display), button, False, CurrentTime);
    }
    Flush();
    Hold(held, false);
    // Sync() shifts the pointer by a pixel, so a mere move skips it and the press that follows
    // lands on the exact point.
    if (count > 0)
        Sync();
    lastClick = juce::Time::getMillisecondCounter();
    lastClickAt = screen;
}

void Pointer::Hold(juce::ModifierKeys held, bool down) const
{
    auto* d = AsDisplay(display);
    if (held.isShiftDown())
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), down ? True : False, CurrentTime);
    if (held.isCtrlDown())
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Control_L), down ? True : False, CurrentTime);
    Flush();
}

void Pointer::Type(Key key, juce::ModifierKeys held) const
{
    // In the order of Key, whose value is the index: pageUp is 6 and finds XK_Prior.
    static constexpr KeySym kSymbols[] = {XK_Up,   XK_Down, XK_Left,  XK_Right, XK_Home,
                                          XK_End,  XK_Prior, XK_Next, XK_Return};
    auto* d = AsDisplay(display);
    const KeyCode code = XKeysymToKeycode(d, kSymbols[static_cast<int>(key)]);
    // XKeysymToKeycode gives 0 for a symbol that no key carries; the assertion then returns before
    // anything is pressed.
    ASSERT_NE(code, 0) << "the server's keyboard has no such key";
    if (held.isAnyModifierKeyDown())
        Hold(held, true);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (held.isAnyModifierKeyDown())
        Hold(held, false);
    Sync();
}

void Pointer::Sync() const
{
    // The server hands its events over in order: once a pointer move sent after them has reached the program, so
    // have they.
    auto* d = AsDisplay(display);
    const EventPosition taken;
    // A move to the same place would bring no event, so x changes by one and swings back the next
    // time: 100, 101, 100.
    last += juce::Point<int>(last.x % 2 == 0 ? 1 : -1, 0);
    XTestFakeMotionEvent(d, -1, last.x, last.y, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(PumpUntil([&taken, this] { return taken.last == last; })) << "the events did not reach the program";
}

void Pointer::Drag(juce::Point<int> from, juce::Point<int> to, unsigned button) const
{
    Click(from, button, 0); // waits out any click series, then moves there
    XTestFakeButtonEvent(AsDisplay(display), button, True, CurrentTime);
    Flush();
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
    {
        // Multiplying before dividing makes the last step land exactly on `to`: over 5 pixels,
        // step 1 adds 5 / 8 = 0 and step 8 adds 40 / 8 = 5.
        const auto at = from + (to - from) * step / kSteps;
        XTestFakeMotionEvent(AsDisplay(display), -1, at.x, at.y, CurrentTime);
        Flush();
    }
    XTestFakeButtonEvent(AsDisplay(display), button, False, CurrentTime);
    last = to;
    Flush();
    Sync();
}

void Pointer::Press(juce::Point<int> screen, unsigned button) const
{
    Click(screen, button, 0);
    XTestFakeButtonEvent(AsDisplay(display), button, True, CurrentTime);
    Flush();
    // Waits on the button state and not with Sync(), whose extra pixel would be a drag now that
    // the button is down.
    EXPECT_TRUE(PumpUntil([] { return MainSource().getCurrentModifiers().isAnyMouseButtonDown(); }))
        << "the press did not reach the program";
}

void Pointer::MoveTo(juce::Point<int> screen) const
{
    const EventPosition taken;
    constexpr int kSteps = 4;
    const auto from = last;
    for (int step = 1; step <= kSteps; ++step)
    {
        const auto at = from + (screen - from) * step / kSteps;
        XTestFakeMotionEvent(AsDisplay(display), -1, at.x, at.y, CurrentTime);
        Flush();
    }
    // Without a change of place there is no event, and the wait would run out its five seconds and
    // fail.
    const bool moved = screen != from;
    last = screen;
    EXPECT_TRUE(!moved || PumpUntil([&taken, screen] { return taken.last == screen; }))
        << "the move to " << screen.toString() << " did not reach the program";
    Pump(60);
}

void Pointer::Release(unsigned button) const
{
    XTestFakeButtonEvent(AsDisplay(display), button, False, CurrentTime);
    Flush();
    EXPECT_TRUE(PumpUntil([] { return !MainSource().getCurrentModifiers().isAnyMouseButtonDown(); }))
        << "the release did not reach the program";
    Pump(80);
}

juce::Image Pointer::Capture(juce::Rectangle<int> area) const
{
    juce::Image shot(juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    // The area must lie inside the root window, or the server answers with a BadMatch error.
    XImage* image = XGetImage(AsDisplay(display), DefaultRootWindow(AsDisplay(display)), area.getX(), area.getY(),
                              static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                              AllPlanes, ZPixmap);
    // The picture was cleared when made, so a failed read gives a black one of the size asked for.
    if (image == nullptr)
        return shot;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            shot.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(0xFF000000u | XGetPixel(image, x, y))));
    // XGetImage hands the image over to the caller, who has to free it.
    XDestroyImage(image);
    return shot;
}

void Pointer::Flush() const
{
    XFlush(AsDisplay(display));
    Pump();
}

} // namespace tree_view_test
