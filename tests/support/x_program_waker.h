#pragma once

namespace kx4::testing
{

/** Makes the framework read its X connection now. It reads only when the socket has news, yet its own calls outside
    that reading (a repaint's check for finished drawing, a look at the live pointer) move events already sent into
    the client library's queue, where they wait for whatever reaches the program next. A person's mouse always sends
    more; a test sends nothing after its last release, so that release could wait for ever. A test that drives the
    program through the server calls this before every slice of its message loop: it sends each of this program's
    windows a client message the framework ignores, whose arrival brings the queue in. Without a display it does
    nothing. */
void WakeTheProgram();

} // namespace kx4::testing
