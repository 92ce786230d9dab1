#pragma once

// What the JACK library says of its own. libjack writes every error and notice to the terminal itself, and a start
// without a JACK server makes it write five lines for each look at its devices. Its lines are taken into the
// program's log instead: those that only say no server could be reached become one line, said once per start;
// the others are written as they come, marked as JACK's. The Setup dialog says at its top why JACK offers no
// output.

namespace orx::jack_messages
{

/** Takes libjack's error and information lines from now on, on the same library the framework's JACK family loads
    (nothing when JACK is not installed), and begins a start: a missing server is said once more. Message thread,
    before anything asks JACK for its devices. */
void beginStart();

/** Writes the one line that says no JACK server runs, when libjack found none since the start and it was not said
    yet. Message thread. */
void sayServerMissingOnce();

/** The program has said in its own words that the JACK server is not there (a saved JACK output that did not
    open): the line of sayServerMissingOnce would only repeat it. */
void markServerMissingSaid();

/** Whether libjack failed to reach its server since the start. */
bool serverMissing();

} // namespace orx::jack_messages
