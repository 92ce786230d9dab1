#include "support/x_errors.h"

// Xlib's names clash with the framework's, so it stays in this file.
#include <X11/Xlib.h>

namespace kx4::testing
{
namespace
{

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

void IgnoreXErrors()
{
    XSetErrorHandler(IgnoreXError);
}

} // namespace kx4::testing
