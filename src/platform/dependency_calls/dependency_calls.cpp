/*
 * Answers a signal's handler by querying it, and sends with MSG_NOSIGNAL added to whatever flags
 * the caller passed.
 */
#include "platform/dependency_calls/dependency_calls.h"

extern "C" void (*voltarium_signal_unchanged(int signal, void (*)(int)))(int)
{
    struct sigaction current{};
    // A null new action makes sigaction only read. A failure, such as an invalid signal number,
    // answers SIG_ERR as signal() does.
    if (sigaction(signal, nullptr, &current) != 0)
        return SIG_ERR;
    // A handler set with SA_SIGINFO answers its address, as signal() would.
    return current.sa_handler;
}

extern "C" ssize_t voltarium_send_without_sigpipe(int socket, const void* data, size_t size, int flags)
{
    return send(socket, data, size, flags | MSG_NOSIGNAL);
}

extern "C" ssize_t voltarium_sendto_without_sigpipe(int socket, const void* data, size_t size, int flags,
                                                    const struct sockaddr* address, socklen_t length)
{
    return sendto(socket, data, size, flags | MSG_NOSIGNAL, address, length);
}
