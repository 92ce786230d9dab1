#pragma once

// What a plug-in must leave as its host set it, since it shares the host's process: every signal's handler, flags
// and mask, the thread's signal mask, the locale of every category (and that the calling thread uses the global
// one), the environment, the working folder, the umask and the host's own file descriptors (still open, still the
// same file, the same flags). A snapshot is taken before any plug-in is loaded; each later one is compared with it.

#include "support/signal_settings.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace torture
{

struct ProcessState
{
    kx4::testing::SignalSettings signals;      // every disposition and the calling thread's blocked signals
    std::map<std::string, std::string> locale; // LC_* -> setlocale(category, nullptr)
    bool threadLocale = false;                 // the calling thread has a locale of its own (uselocale)
    std::vector<std::string> environment;      // sorted
    std::string folder;
    std::string umask;
    std::map<int, std::string> descriptors; // fd -> target, descriptor flags and status flags

    static ProcessState Take();

    /** One line per difference from `before` ("umask: 0022 -> 0077"), one for all the signals' ("signals: SIGPIPE
        handler SIG_DFL -> SIG_IGN"); descriptors opened since are not differences, only the host's own that changed
        or went. Empty when nothing changed. */
    std::vector<std::string> ChangesSince(const ProcessState& before) const;
};

/** The ids of the process's threads (/proc/self/task) with their names. */
std::map<int, std::string> ThreadsOfProcess();

/** The calling thread's id. */
int ThisThread();

} // namespace torture
