#include "juce/input_method.h"

#include <X11/Xlib.h>

namespace kx4::testing
{

// No server registers this name on the test's display.
NoInputMethod::NoInputMethod() : set_(XSetLocaleModifiers("@im=voltarium-test-absent") != nullptr) {}

// "none" is libX11's own tables, as with no modifiers at all; an empty string would read XMODIFIERS instead.
NoInputMethod::~NoInputMethod()
{
    XSetLocaleModifiers("@im=none");
}

} // namespace kx4::testing
