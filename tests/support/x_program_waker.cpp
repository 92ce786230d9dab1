/*
 * Sends each native window of this process a client message over a second X connection, which is
 * opened on the first call and kept until the process exits.
 */
#include "support/x_program_waker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace kx4::testing
{

namespace
{
// A connection of its own: a message the program sends itself would not make its socket readable.
class Waker
{
public:
    Waker() : display(XOpenDisplay(nullptr))
    {
        if (display != nullptr)
            wake = XInternAtom(display, "VOLTARIUM_TEST_WAKE", False);
    }
    ~Waker()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    void Wake() const
    {
        if (display == nullptr)
            return;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = reinterpret_cast<Window>(juce::ComponentPeer::getPeer(i)->getNativeHandle());
            event.xclient.message_type = wake;
            event.xclient.format = 32;
            // With an empty event mask the server delivers the event to the client that created
            // the window, whatever events that client has selected.
            XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        }
        XFlush(display);
    }

private:
    Display* display;
    Atom wake = 0;
};
} // namespace

void WakeTheProgram()
{
    // Built once: a display that could not be opened on the first call is not tried again.
    static const Waker waker;
    waker.Wake();
}

} // namespace kx4::testing
