/*
 * Turns MIDI events into values in DspAtomicSlots, a table of float slots. MonitorMidi updates
 * separate slots for controllers, program, pressure, bend and held notes, while
 * RecordControllerMessage packs the latest message that MidiControlOf accepts into a single slot.
 * Neither calls the other, so an event must be given to both for both results. Bit fields stay
 * within 24 bits because a float holds integers of that size exactly.
 */
#include "product_common/synth_controller/midi_monitor.h"

#include <cstdint>

namespace
{

constexpr int kChannelPressureControl = 128;
constexpr int kPitchBendControl = 129;
// Above the control (bits 0-7), value (8-15) and channel (16-19), this bit tells controller 0 at
// value 0 on channel 0 from a slot that is still 0.
constexpr std::uint32_t kRecordedBit = 1u << 20;
constexpr std::uint32_t kPairBit = 1u << 21;

void SetNoteBit(DspAtomicSlots& slots, int note, bool held) noexcept
{
    // Note 60 goes to the third slot (60 / 24 = 2), bit 12.
    const std::size_t slot = DspAtomicSlots::kHeldNotes + static_cast<std::size_t>(note / 24);
    const std::uint32_t bit = 1u << (note % 24);
    // Get and Set are separate steps, so two writers at once could lose a note.
    auto bits = static_cast<std::uint32_t>(slots.Get(slot));
    bits = held ? (bits | bit) : (bits & ~bit);
    slots.Set(slot, static_cast<float>(bits));
}

} // namespace

bool MidiControlOf(const MidiEvent& event, int& control, int& value) noexcept
{
    switch (event.status & 0xF0)
    {
    case 0xB0:
        if (event.data1 > 127)
            return false;
        control = event.data1;
        value = event.data2;
        break;
    case 0xD0:
        control = kChannelPressureControl;
        value = event.data1;
        break;
    case 0xE0:
        control = kPitchBendControl;
        value = event.data2;
        break;
    default:
        return false;
    }
    // On a value of 128 or more the outputs are already written, so callers must check the result
    // first.
    return value < 128;
}

void RecordControllerMessage(DspAtomicSlots& slots, const MidiEvent& event) noexcept
{
    int control = 0;
    int value = 0;
    if (!MidiControlOf(event, control, value))
        return;
    const auto channel = static_cast<std::uint32_t>(event.status & 0x0F);
    const auto previous = static_cast<std::uint32_t>(slots.Get(DspAtomicSlots::kLastController));
    const auto previousControl = static_cast<int>(previous & 0xFF);
    const bool sameChannel = ((previous >> 16) & 0x0F) == channel;
    const bool recorded = (previous & kRecordedBit) != 0;

    std::uint32_t packed =
        static_cast<std::uint32_t>(control) | (static_cast<std::uint32_t>(value) << 8) | (channel << 16) | kRecordedBit;
    // Controller 1 then 33 on one channel makes a pair, since 33 - 32 = 1.
    const bool lowHalf = control >= 32 && control <= 63 && recorded && sameChannel && previousControl == control - 32;
    // Repeats of 33 keep the pair; a new 1 drops it until 33 follows again.
    const bool keptPair = recorded && (previous & kPairBit) != 0 && sameChannel && previousControl == control;
    if (lowHalf || keptPair)
        packed |= kPairBit;
    slots.Set(DspAtomicSlots::kLastController, static_cast<float>(packed));
}

void MonitorMidi(DspAtomicSlots& slots, const MidiEvent& event) noexcept
{
    const int note = event.data1 & 0x7F;
    switch (event.status & 0xF0)
    {
    case 0xB0:
        slots.Set(DspAtomicSlots::kMidiActivity, 1.0f);
        slots.Set(event.data1 & 0x7F, static_cast<float>(event.data2));
        // All Sound Off and All Notes Off clear the notes of all channels, since the bits carry no
        // channel.
        if (event.data1 == 120 || event.data1 == 123)
            for (std::size_t i = 0; i < DspAtomicSlots::kHeldNotesSlots; ++i)
                slots.Set(DspAtomicSlots::kHeldNotes + i, 0.0f);
        break;
    case 0xC0:
        slots.Set(DspAtomicSlots::kMidiActivity, 1.0f);
        // A value of 0 or more makes the worker loop act on its next pass instead of the fourth.
        slots.Set(DspAtomicSlots::kProgramChange, static_cast<float>(event.data1));
        break;
    case 0xD0:
        slots.Set(DspAtomicSlots::kMidiActivity, 1.0f);
        slots.Set(DspAtomicSlots::kChannelPressure, static_cast<float>(event.data1));
        break;
    case 0xE0: {
        slots.Set(DspAtomicSlots::kMidiActivity, 1.0f);
        const int v = event.data2 * 128 + event.data1 - 8192;
        // Each side has its own divisor so both ends reach exactly 1: bytes 127, 127 give 8191 and
        // 1.0, bytes 0, 0 give -8192 and -1.0.
        const float bend = v >= 0 ? static_cast<float>(v) * (1.0f / 8191.0f) : static_cast<float>(v) * (1.0f / 8192.0f);
        slots.Set(DspAtomicSlots::kPitchBend, bend);
        break;
    }
    case 0x90:
        if (event.data2 > 0)
        {
            slots.Set(DspAtomicSlots::kMidiActivity, 1.0f);
            slots.Set(DspAtomicSlots::kNoteOnSeen, 1.0f);
            SetNoteBit(slots, note, true);
        }
        else
            SetNoteBit(slots, note, false);
        break;
    case 0x80:
        SetNoteBit(slots, note, false);
        break;
    default:
        break;
    }
}
