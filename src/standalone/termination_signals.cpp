#include "standalone/termination_signals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace orx
{
namespace
{

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);
constexpr long long kNanosecondsPerSecond = 1000000000LL;

// What the handler reads and writes: lock-free atomics only, which a handler may touch. The pipe is made once for
// the process and never closed, so that a handler still running on another thread while one TerminationSignals
// goes can never write into a descriptor the number was given to again.
std::atomic<int> pipeWriteEnd{-1};
int pipeReadEnd = -1;
/** When the first signal came (the monotonic clock, in nanoseconds; 0: none yet). */
std::atomic<long long> firstSignalAt{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free);

// The one alive and the handlers it replaced (message thread only).
TerminationSignals* alive = nullptr;
struct sigaction replaced[kSignalCount];

long long MonotonicNanoseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    return static_cast<long long>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

extern "C" void OnTerminationSignal(int signal)
{
    const int savedErrno = errno;
    const long long now = MonotonicNanoseconds();
    long long first = 0;
    if (!firstSignalAt.compare_exchange_strong(first, now) &&
        now - first > TerminationSignals::kPatienceSeconds * kNanosecondsPerSecond)
    {
        // The orderly end has had its time: this signal does what it does to a program that never caught it. It is
        // blocked while its handler runs and delivered as the handler returns.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    const unsigned char number = static_cast<unsigned char>(signal);
    if (const int fd = pipeWriteEnd.load(); fd >= 0)
    {
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1); // a full pipe has a signal to tell already
    }
    errno = savedErrno;
}

void MakePipeOnce()
{
    if (pipeReadEnd >= 0)
        return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("the pipe for the termination signals could not be made");
    pipeReadEnd = ends[0];
    pipeWriteEnd.store(ends[1]);
}

/** Empties the pipe; the first signal number read, or 0 when it held none. */
int DrainPipe(int fd)
{
    int first = 0;
    unsigned char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(fd, numbers, sizeof numbers)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0 && first == 0)
            first = numbers[0];
    return first;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal) : onSignal_(std::move(onSignal))
{
    if (alive != nullptr)
        throw std::runtime_error("the termination signals are taken over already");
    MakePipeOnce();
    DrainPipe(pipeReadEnd); // what an earlier one left unread was for it
    firstSignalAt.store(0);

    struct sigaction action{};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART; // a thread interrupted in a system call goes on with it
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    // The framework's own Ctrl+C handler quits without a word to the program; ours replaces it.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &replaced[i]);
    alive = this;
    juce::LinuxEventLoop::registerFdCallback(pipeReadEnd, [this](int fd) { readPipe(fd); });
}

TerminationSignals::~TerminationSignals()
{
    juce::LinuxEventLoop::unregisterFdCallback(pipeReadEnd);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &replaced[i], nullptr);
    alive = nullptr;
}

void TerminationSignals::readPipe(int fd)
{
    const int signal = DrainPipe(fd);
    if (signal == 0 || told_)
        return;
    told_ = true;
    onSignal_(signal);
}

} // namespace orx
