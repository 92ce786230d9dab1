#pragma once

#include <cstdint>

#include "duredod4/ports/midi_ports.h"

// Reading the short messages that reach the MIDI modules. Events come from hosts and scripts unchecked, so a data
// byte may carry the top bit; every module reads data bytes through these helpers, which keep the 7 bits MIDI
// defines. Note numbers, velocities and controller values are then always 0..127 and safe as table indexes.

namespace nd4
{

inline constexpr std::uint8_t kMidiNoteOff = 0x80;
inline constexpr std::uint8_t kMidiNoteOn = 0x90;
inline constexpr std::uint8_t kMidiControlChange = 0xB0;
inline constexpr std::uint8_t kMidiChannelPressure = 0xD0;
inline constexpr std::uint8_t kMidiPitchBend = 0xE0;

inline constexpr std::uint8_t kMidiControllerSustain = 64;
inline constexpr std::uint8_t kMidiControllerAllSoundOff = 120;
inline constexpr std::uint8_t kMidiControllerAllNotesOff = 123;

/** Number of MIDI notes (and of entries in every per-note table). */
inline constexpr std::size_t kMidiNoteCount = 128;

/** The message kind: the status byte without its channel. */
constexpr std::uint8_t MessageKind(const MidiEvent& event) noexcept
{
    return event.Status() & 0xF0;
}

/** The data bytes, 0..127. */
constexpr std::uint8_t Data1(const MidiEvent& event) noexcept
{
    return event.Data1() & 0x7F;
}

constexpr std::uint8_t Data2(const MidiEvent& event) noexcept
{
    return event.Data2() & 0x7F;
}

/** A note-on (channel 1) of the note, or a note-off when velocity is 0; byte 3 and the tag are 0. */
constexpr MidiEvent NoteEvent(std::uint8_t note, std::uint8_t velocity) noexcept
{
    return MidiEvent::Make(kMidiNoteOn, note, velocity);
}

} // namespace nd4
