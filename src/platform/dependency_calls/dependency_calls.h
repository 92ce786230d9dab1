#pragma once

// What Debian's static LuaSocket and Crypto++ archives call in place of a few C library functions that would change
// settings of the whole process. A plug-in shares its host's process, and these libraries run as a plug-in loads
// (Crypto++'s processor probe is a static initialiser) or as its scripts open their sockets:
//   - LuaSocket's core ignores SIGPIPE as it opens, so that a send to a closed peer fails instead of ending the
//     program; here the disposition stays the host's, and its sends ask the kernel for no SIGPIPE instead.
//   - Crypto++ runs cpuid under a SIGILL handler of its own and puts the previous handler back through signal(),
//     which drops the host's flags (SA_SIGINFO among them) and is racy besides; every x86-64 processor has cpuid,
//     so here the disposition stays the host's.
// The archives are Debian's, unchanged but for these names (cmake/VoltariumDependencyArchives.cmake renames them in
// a copy in the build folder); their code is called, never rewritten.

#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>

extern "C"
{

/** signal() that changes nothing: answers the signal's current handler, as signal() answers the previous one. */
void (*voltarium_signal_unchanged(int signal, void (*handler)(int)))(int);

/** send() with MSG_NOSIGNAL: a peer gone shows as EPIPE, never as a SIGPIPE to the process. */
ssize_t voltarium_send_without_sigpipe(int socket, const void* data, size_t size, int flags);

/** sendto() with MSG_NOSIGNAL. */
ssize_t voltarium_sendto_without_sigpipe(int socket, const void* data, size_t size, int flags,
                                         const struct sockaddr* address, socklen_t length);

} // extern "C"
