#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/midi_data_bytes.h"

namespace nd4
{

/** Turns a table of requested notes into MIDI. The owner sets, per note, the velocity it wants sounding (0 for
    off); each block sends the changes since the last block, in ascending note order: a note-on for a new note, a
    note-off for a released one, and a note-off then a note-on for a new velocity. After a reset the next block
    first turns every sounding note off, then sends the requests again, so notes still requested sound again.
    Events are note-ons on channel 1; a note-off is a note-on with velocity 0. */
class OnScreenKeyboardBase final : public Module<OnScreenKeyboardBase>
{
public:
    OutputMidi outMidi{this, "outMidi"};

    explicit OnScreenKeyboardBase(float rate) : Module<OnScreenKeyboardBase>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    /** Requests a note (0..127; anything else is ignored) at a velocity, or off with 0. */
    void Request(int note, std::uint8_t velocity) noexcept;
    std::uint8_t Requested(int note) const noexcept;
    std::uint8_t Sounding(int note) const noexcept;

private:
    std::uint8_t _soundingVelocities[kMidiNoteCount] = {};
    std::uint8_t _requestedVelocities[kMidiNoteCount] = {};
    bool _requestsChanged = false; ///< a request came since the last block's scan: otherwise sounding == requested
};

} // namespace nd4
