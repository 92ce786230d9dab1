#pragma once

namespace orx
{

/** Whether the system's MIDI sequencer (ALSA's "default" one, which every MIDI input is read through) can be opened
    now. Opens a client of its own and closes it again, keeping ALSA's error lines off the terminal, so that a
    machine without a sequencer is found out without a line printed. Message thread. */
bool isMidiSequencerPresent();

} // namespace orx
