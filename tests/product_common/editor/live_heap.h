#pragma once

// Every thread's live heap bytes in this program, the plug-ins' included (they take the allocator from it): glibc's
// own figures cover the main arena only and count the chunks parked in each thread's cache as in use. Counted by
// replacing malloc and its relatives; not built under the sanitizers, which replace them themselves.

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VOLTARIUM_TEST_LIVE_HEAP 1
#endif

namespace editor_host_test
{

/** Bytes allocated and not yet freed, by anybody but Xlib once LeaveOutXlib has been called. */
long LiveHeapBytes();

/** What Xlib allocates from now on goes uncounted: its event queue keeps every entry it ever needed for reuse, so a
    burst of window events on a loaded machine raises the figure for good at any moment, and each window the
    framework makes leaves a colormap record in it. Neither is the editor's. */
void LeaveOutXlib();

} // namespace editor_host_test
