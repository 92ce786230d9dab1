#pragma once

namespace kx4::testing
{

/** Keeps harmless X errors (a window property the test server does not know) from ending the test program, as
    Xlib's default handler would. */
void IgnoreXErrors();

} // namespace kx4::testing
