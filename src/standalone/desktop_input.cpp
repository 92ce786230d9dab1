#include "standalone/desktop_input.h"

#include <X11/Xlib.h>

#include <clocale>

namespace orx
{
namespace
{

/** Whether an input method opens on the display under the modifiers now set. */
bool InputMethodOpens(Display* display)
{
    XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
    if (method == nullptr)
        return false;
    XCloseIM(method);
    return true;
}

} // namespace

void TakeTheDesktopsTyping()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr || !XSupportsLocale())
        std::setlocale(LC_CTYPE, "C");
    if (XSetLocaleModifiers("") == nullptr)
        return;
    // The windows' connection is not open yet: a connection of its own asks whether the named server answers.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    if (!InputMethodOpens(display))
        XSetLocaleModifiers("@im=none");
    XCloseDisplay(display);
}

} // namespace orx
