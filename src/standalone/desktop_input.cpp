/*
 * Chooses at start how text is typed, asking the input-method server over a separate X connection
 * before the framework may rely on it. The locale is set first, because the modifiers are applied
 * to the locale in force. Both questions to the server share one deadline, and the input method is
 * switched on only after each was answered with a value.
 */
#include "standalone/desktop_input.h"

// The framework's own declarations of its connection to the server (and Xlib's, which they include).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace orx
{
namespace
{

constexpr std::chrono::milliseconds kServerPatience{1000};

/** The answer of the selection's owner to a conversion to `target` for `requestor`, waited for until `deadline`:
    whether it came with a value. */
bool SelectionConverts(Display* display, Window requestor, Atom selection, Atom target,
                       std::chrono::steady_clock::time_point deadline)
{
    // The target also names the property that is to hold the answer; an owner that refuses reports
    // None there, which counts as no.
    XConvertSelection(display, selection, target, target, requestor, CurrentTime);
    XFlush(display);
    for (;;)
    {
        XEvent event;
        while (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event))
            if (event.xselection.selection == selection && event.xselection.target == target)
                return event.xselection.property != None;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // The time left was cut to whole milliseconds, so one is added to reach the deadline: 12.7
        // ms gives 12, and waits 13. A signal only leads to another round.
        if (poll(&connection, 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

std::string NamedInputMethodServer(const char* modifiers)
{
    if (modifiers == nullptr)
        return "";
    const char* at = std::strstr(modifiers, "@im=");
    if (at == nullptr)
        return "";
    at += std::strlen("@im=");
    // The name ends at the next @ or the end of the text: "@im=ibus@x=1" gives "ibus", "@im=" an
    // empty name.
    const std::string name(at, std::strcspn(at, "@"));
    return name == "none" || name == "local" ? "" : name;
}

bool InputMethodServerAnswers(const std::string& name, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool answers = false;
    // True looks the atom up without creating it, so a server name unknown to the display gives
    // None.
    const Atom selection = XInternAtom(display, ("@server=" + name).c_str(), True);
    if (selection != None && XGetSelectionOwner(display, selection) != None)
    {
        const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        answers = SelectionConverts(display, requestor, selection, XInternAtom(display, "LOCALES", False), deadline) &&
                  SelectionConverts(display, requestor, selection, XInternAtom(display, "TRANSPORT", False), deadline);
    }
    XCloseDisplay(display);
    return answers;
}

void TakeTheDesktopsTyping()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr || !XSupportsLocale())
        std::setlocale(LC_CTYPE, "C");
    const std::string server = NamedInputMethodServer(std::getenv("XMODIFIERS"));
    if (server.empty() || !InputMethodServerAnswers(server, kServerPatience))
        return;
    if (XSetLocaleModifiers("") != nullptr)
        juce::XWindowSystem::useInputMethod(true);
}

} // namespace orx
