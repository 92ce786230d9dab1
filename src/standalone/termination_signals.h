#pragma once

#include <functional>

namespace orx
{

/** The program's answer to being asked to end from outside: SIGTERM (a logout, `kill`, a service manager), SIGINT
    (Ctrl+C in its terminal) and SIGHUP (its terminal closed). Left alone, each ends the process at once and loses
    what the user has not saved; with one of these alive, the program is told on its message thread instead and
    ends in order.

    The handler itself only writes the signal's number into a pipe (the one thing a signal handler may safely do);
    the message loop reads the pipe and calls `onSignal` once, for the first signal. A later signal, once the first
    has waited for its end for more than a few seconds, ends the process as that signal would have without us: a
    program stuck on its way out can still be stopped with a second Ctrl+C.

    Standalone program only: a plug-in shares its host's process and never changes its signal handlers. One alive
    at a time; made and destroyed on the message thread, after the framework's message loop exists. */
class TerminationSignals
{
public:
    /** Takes the three signals over; `onSignal` gets the first one's number. Throws std::runtime_error when the
        pipe cannot be made or another one is alive. */
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    /** Puts back the handlers found, and lets go of the pipe's reading end on the message loop. */
    ~TerminationSignals();

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /** How long the first signal may wait for the end before a second one ends the process at once. */
    static constexpr int kPatienceSeconds = 3;

private:
    void readPipe(int fd);

    std::function<void(int)> onSignal_;
    bool told_ = false;
};

} // namespace orx
