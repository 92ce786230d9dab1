/*
 * Registers an eventfd with the JUCE event loop: a write to it makes the loop's poll() return, and
 * the callback then empties it again.
 */
#include "standalone/message_loop_wake.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orx
{

MessageLoopWake::MessageLoopWake() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (fd_ < 0)
        return;
    juce::LinuxEventLoop::registerFdCallback(fd_, [](int fd) {
        std::uint64_t count = 0;
        // One read resets the whole count, however many wakes came before it; left unread, the
        // descriptor would keep waking the loop.
        [[maybe_unused]] const auto read = ::read(fd, &count, sizeof count);
    });
}

MessageLoopWake::~MessageLoopWake()
{
    if (fd_ < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback(fd_);
    ::close(fd_);
}

void MessageLoopWake::wake() noexcept
{
    if (fd_ < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

} // namespace orx
