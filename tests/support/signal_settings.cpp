/*
 * Reads the process's signal dispositions and the calling thread's blocked signals into a
 * snapshot, and turns one snapshot, or the difference between two, into text. A comparison takes
 * one snapshot before the code under test and one after it, both on the same thread, since the
 * mask belongs to the thread. Separately, a scoped object installs unusual settings for SIGUSR1
 * and SIGUSR2 and puts the former ones back when destroyed.
 */
#include "support/signal_settings.h"

#include <pthread.h>
#include <string.h>

#include <cstdio>

namespace kx4::testing
{
namespace
{

std::string SignalName(int signal)
{
    // Real-time signals have no abbreviation, so the call gives null for them and 40 becomes
    // "signal 40".
    if (const char* abbreviation = sigabbrev_np(signal); abbreviation != nullptr)
        return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(signal);
}

std::string HandlerName(std::uintptr_t handler)
{
    if (handler == reinterpret_cast<std::uintptr_t>(SIG_DFL))
        return "SIG_DFL";
    if (handler == reinterpret_cast<std::uintptr_t>(SIG_IGN))
        return "SIG_IGN";
    char text[32];
    std::snprintf(text, sizeof text, "%#zx", static_cast<std::size_t>(handler));
    return text;
}

std::string Hex(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%#x", static_cast<unsigned>(value));
    return text;
}

/** The signals a set holds, by name; "none" for none. */
std::string Members(const sigset_t& set)
{
    std::string names;
    for (int signal = 1; signal < NSIG; ++signal)
    {
        if (sigismember(&set, signal) == 1)
            names += (names.empty() ? "" : "|") + SignalName(signal);
    }
    return names.empty() ? "none" : names;
}

// Compares membership signal by signal, so bits of a sigset_t that stand for no signal cannot make
// two sets differ.
bool SameSet(const sigset_t& a, const sigset_t& b)
{
    for (int signal = 1; signal < NSIG; ++signal)
    {
        if (sigismember(&a, signal) != sigismember(&b, signal))
            return false;
    }
    return true;
}

void Append(std::string& text, const std::string& part)
{
    text += (text.empty() ? "" : "; ") + part;
}

} // namespace

SignalSettings SignalSettings::Now()
{
    SignalSettings now;
    // The signal number is the array index; slot 0 stays unused because no signal has that number.
    for (int signal = 1; signal < NSIG; ++signal)
    {
        struct sigaction action{};
        // The real-time signals the C library keeps for itself answer EINVAL, and stay zero here.
        if (sigaction(signal, nullptr, &action) == 0)
        {
            Disposition& disposition = now.dispositions_[static_cast<std::size_t>(signal)];
            // The two handler members may share storage, so SA_SIGINFO decides which one is read.
            // Kept as an integer, either kind compares and prints alike.
            disposition.handler = (action.sa_flags & SA_SIGINFO) != 0
                                      ? reinterpret_cast<std::uintptr_t>(action.sa_sigaction)
                                      : reinterpret_cast<std::uintptr_t>(action.sa_handler);
            disposition.flags = action.sa_flags;
            disposition.mask = action.sa_mask;
        }
    }
    sigemptyset(&now.threadMask_);
    // With a null new set nothing is blocked; the call only reads the current mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &now.threadMask_);
    return now;
}

std::string SignalSettings::ChangesFrom(const SignalSettings& before) const
{
    std::string changes;
    for (int signal = 1; signal < NSIG; ++signal)
    {
        const Disposition& was = before.dispositions_[static_cast<std::size_t>(signal)];
        const Disposition& is = dispositions_[static_cast<std::size_t>(signal)];
        std::string change;
        if (is.handler != was.handler)
            Append(change, "handler " + HandlerName(was.handler) + " -> " + HandlerName(is.handler));
        if (is.flags != was.flags)
            Append(change, "flags " + Hex(was.flags) + " -> " + Hex(is.flags));
        if (!SameSet(is.mask, was.mask))
            Append(change, "mask " + Members(was.mask) + " -> " + Members(is.mask));
        if (!change.empty())
            Append(changes, SignalName(signal) + " " + change);
    }
    if (!SameSet(threadMask_, before.threadMask_))
        Append(changes, "thread's mask " + Members(before.threadMask_) + " -> " + Members(threadMask_));
    return changes;
}

std::string SignalSettings::Describe() const
{
    std::string text;
    sigset_t empty;
    sigemptyset(&empty);
    for (int signal = 1; signal < NSIG; ++signal)
    {
        const Disposition& is = dispositions_[static_cast<std::size_t>(signal)];
        // A signal that could not be queried kept its zeros, which read as the default here, so it
        // is left out too.
        if (is.handler == reinterpret_cast<std::uintptr_t>(SIG_DFL) && is.flags == 0 && SameSet(is.mask, empty))
            continue;
        Append(text, SignalName(signal) + " " + HandlerName(is.handler) + " flags " + Hex(is.flags) + " mask " +
                         Members(is.mask));
    }
    // Appended even when nothing is blocked, as "thread's mask none", so the closing "but: "
    // always has something after it.
    Append(text, "thread's mask " + Members(threadMask_));
    return "every signal SIG_DFL, flags 0, mask none, but: " + text;
}

namespace
{
// Does nothing, but while installed it keeps a delivered SIGUSR1 from ending the process, as the
// default action would.
void HostUser1(int, siginfo_t*, void*) {}
} // namespace

HostSignalSettings::HostSignalSettings()
{
    struct sigaction action{};
    action.sa_sigaction = HostUser1;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGUSR2);
    sigaction(SIGUSR1, &action, &previousUser1_);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    // SIG_BLOCK adds SIGUSR2 to what the thread already blocks, and the whole earlier mask is
    // saved.
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask_);
}

HostSignalSettings::~HostSignalSettings()
{
    // Sets the saved mask whole: unblocking SIGUSR2 instead would lose a block that was there
    // before. This must run on the constructing thread.
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    sigaction(SIGUSR1, &previousUser1_, nullptr);
}

} // namespace kx4::testing
