#pragma once

// What a process keeps about signals for all of its code: each signal's disposition (handler, flags and the mask
// held while the handler runs) and each thread's blocked signals. A plug-in shares its host's process, so after any
// call of the host's all of it must be as the host left it.

#include <signal.h>

#include <array>
#include <cstdint>
#include <string>

namespace kx4::testing
{

class SignalSettings
{
public:
    /** The process's dispositions of signals 1 to NSIG-1 and the calling thread's blocked signals. */
    static SignalSettings Now();

    /** What differs from `before`, a part per signal ("SIGPIPE handler SIG_DFL -> SIG_IGN, flags 0 -> 0x14000000")
        and one for the thread's mask; empty when nothing does. */
    std::string ChangesFrom(const SignalSettings& before) const;

    /** The signals whose disposition is not a fresh process's (default handler, no flags, empty mask), and the
        thread's mask when it blocks any: what a table of steps starts from. */
    std::string Describe() const;

private:
    struct Disposition
    {
        std::uintptr_t handler = 0;
        int flags = 0;
        sigset_t mask{};
    };

    std::array<Disposition, NSIG> dispositions_{};
    sigset_t threadMask_{};
};

/** Gives the process, for as long as it lives, settings a host may have beside the defaults: SIGUSR1 handled with
    SA_SIGINFO and SA_RESTART and SIGUSR2 held while its handler runs, and SIGUSR2 blocked in the calling thread.
    A plug-in that sets a disposition through signal(), or resets a thread's mask, shows against them. */
class HostSignalSettings
{
public:
    HostSignalSettings();
    ~HostSignalSettings();
    HostSignalSettings(const HostSignalSettings&) = delete;
    HostSignalSettings& operator=(const HostSignalSettings&) = delete;

private:
    struct sigaction previousUser1_{};
    sigset_t previousMask_{};
};

} // namespace kx4::testing
