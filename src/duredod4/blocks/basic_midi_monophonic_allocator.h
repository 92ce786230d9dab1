#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/midi_data_bytes.h"

namespace nd4
{

/** Reduces any number of held keys to one sounding note, on every MIDI channel at once.

    - A key press always takes over (last-note priority): the sounding note gets a note-off, the new one a note-on,
      also when the same key is pressed again.
    - Releasing the sounding key falls back to the lowest key still held, with that key's own velocity; releasing
      any other key only forgets it.
    - Controllers 120 (all sound off) and 123 (all notes off) end the sounding note and forget every held key;
      they are not passed on. Every other message passes through unchanged.

    Output notes are note-ons on channel 1; a note-off is a note-on with velocity 0. Data bytes are read as 7 bits
    (midi_data_bytes.h). */
class BasicMidiMonophonicAllocator final : public Module<BasicMidiMonophonicAllocator>
{
public:
    InputMidi inMidi{this, "inMidi"};
    OutputMidi outMidi{this, "outMidi"};

    explicit BasicMidiMonophonicAllocator(float rate) : Module<BasicMidiMonophonicAllocator>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** The note now sounding on "outMidi", or -1. */
    std::int32_t CurrentNote() const noexcept { return _currentNote; }

private:
    void Press(std::uint8_t note, std::uint8_t velocity) noexcept;
    void Release(std::uint8_t note) noexcept;
    void EndSoundingNote() noexcept;
    void ForgetHeldKeys() noexcept;

    std::int32_t _currentNote = -1;
    /** Per note the velocity of a key held down; 0 while the key is up. */
    std::uint8_t _heldVelocities[kMidiNoteCount] = {};
};

} // namespace nd4
