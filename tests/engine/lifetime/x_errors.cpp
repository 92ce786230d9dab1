// Kept apart: Xlib's macros clash with the engine's names.

#include <X11/Xlib.h>

namespace
{

int Ignore(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

void IgnoreXErrors()
{
    XSetErrorHandler(Ignore);
}
