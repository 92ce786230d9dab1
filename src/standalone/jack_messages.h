#pragma once

// What the JACK library says of its own. libjack writes every error and notice to the terminal itself, and a start
// without a JACK server makes it write five lines for each look at its devices. Its lines are taken into the
// program's log instead: those that only say no server could be reached become one line, said once per start, as
// does a server that runs but refuses the program (with the system's reason); the lines of a connection that broke
// because its server stopped are left to the program, which says that in its own words; the others are written as
// they come, marked as JACK's. The Setup dialog says at its top why JACK offers no output.

#include <string>
#include <string_view>

namespace orx::jack_messages
{

/** What one of libjack's error lines says. */
enum class LineKind
{
    /** A client found no server at the address: none runs (no socket, or one a dead server left behind). */
    noServer,
    /** A server's socket is there but the connection was refused for a reason of the system's (permissions). */
    serverUnreachable,
    /** A line that only follows a failed connection: it adds nothing to the line before it. */
    afterFailedConnection,
    /** A running client's connection to its server broke (the server stopped), or what libjack clears away of
        such a client later. */
    connectionLost,
    /** Anything else, written to the log as it comes. */
    other,
};

struct Line
{
    LineKind kind = LineKind::other;
    /** For serverUnreachable, the system's words for the refusal ("Permission denied"); else empty. A view into
        the text classified. */
    std::string_view reason;
};

/** What a line of libjack's says. */
Line classify(std::string_view text) noexcept;

/** Takes libjack's error and information lines from now on, on the same library the framework's JACK family loads
    (nothing when JACK is not installed), and begins a start: a missing server is said once more. Message thread,
    before anything asks JACK for its devices. */
void beginStart();

/** Takes libjack's lines back after the framework has opened a JACK device: it gives libjack an error function of
    its own then, which would lose them. Message thread. */
void takeLinesAgain();

/** What libjack's error function receives: each line as libjack gives it, on any of its threads. */
void takeErrorLine(const char* text);

/** Writes the one line that says no JACK server runs, or that the one running refuses the program and why, when
    libjack failed to reach its server since the start and it was not said yet. Message thread. */
void sayServerMissingOnce();

/** The program has said in its own words that the JACK server is not there (a saved JACK output that did not
    open, a server that stopped): the line of sayServerMissingOnce would only repeat it. */
void markServerMissingSaid();

/** Whether the last look for JACK's devices ended in time: JACK offers nothing until it answers again. Message
    thread. */
void noteAnswer(bool answered);

/** Writes the line that says JACK does not answer, once per start, when it did not answer the last look. Message
    thread. */
void sayNotAnsweringOnce();

/** Whether JACK did not answer the last look for its devices. */
bool notAnswering();

/** Whether libjack found no server to connect to since the start. */
bool serverMissing();

/** Why the last server that libjack could not reach refused it (the system's words), when the last failed
    connection since the start was refused rather than finding no server; empty otherwise. Message thread. */
std::string unreachableReason();

} // namespace orx::jack_messages
