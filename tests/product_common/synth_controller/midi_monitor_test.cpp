/*
 * Feeds single MIDI events to MonitorMidi and RecordControllerMessage and reads back the float
 * slots they write. MonitorMidi keeps the current state, such as bend, held notes and controller
 * values, while RecordControllerMessage packs the latest controller message into one slot and
 * compares it with the one before. The order of events within a test therefore matters.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "product_common/synth_controller/midi_monitor.h"

namespace
{

MidiEvent Event(std::uint8_t status, std::uint8_t d1, std::uint8_t d2)
{
    MidiEvent e;
    e.status = status;
    e.data1 = d1;
    e.data2 = d2;
    return e;
}

} // namespace

TEST(MidiMonitor, PitchBendSpansMinusOneToOne)
{
    struct Case
    {
        std::uint8_t lsb, msb;
        float expected;
    } cases[] = {{0, 0, -1.0f}, {0x7F, 0x7F, 1.0f}, {0, 0x40, 0.0f}};
    // The two data bytes form a 14-bit value: 0 gives -1, 0x40 * 128 = 8192 gives 0 and 16383
    // gives 1. There are 8192 steps below the centre but 8191 above it, so one common scale would
    // miss an end.
    for (const Case& c : cases)
    {
        DspAtomicSlots slots;
        MonitorMidi(slots, Event(0xE3, c.lsb, c.msb));
        EXPECT_FLOAT_EQ(slots.Get(DspAtomicSlots::kPitchBend), c.expected);
        EXPECT_EQ(slots.Get(DspAtomicSlots::kMidiActivity), 1.0f);
    }
}

TEST(MidiMonitor, HeldNotesFollowNoteOnsAndOffsAndAllNotesOff)
{
    DspAtomicSlots slots;
    MonitorMidi(slots, Event(0x90, 60, 100));
    MonitorMidi(slots, Event(0x91, 0, 1));
    MonitorMidi(slots, Event(0x90, 127, 1));
    // Each slot holds 24 notes as bits, which a float stores exactly. Note 60 is slot 2, bit 12;
    // note 127 is slot 5, bit 127 - 120 = 7.
    EXPECT_EQ(slots.Get(DspAtomicSlots::kHeldNotes + 2), static_cast<float>(1 << 12)); // 60 - 48
    EXPECT_EQ(slots.Get(DspAtomicSlots::kHeldNotes), 1.0f);
    EXPECT_EQ(slots.Get(DspAtomicSlots::kHeldNotes + 5), static_cast<float>(1 << 7));
    EXPECT_EQ(slots.Get(DspAtomicSlots::kNoteOnSeen), 1.0f);

    MonitorMidi(slots, Event(0x90, 60, 0)); // velocity 0 is a note-off
    MonitorMidi(slots, Event(0x81, 0, 0));
    EXPECT_EQ(slots.Get(DspAtomicSlots::kHeldNotes + 2), 0.0f);
    EXPECT_EQ(slots.Get(DspAtomicSlots::kHeldNotes), 0.0f);
    // Note 127 was started on another channel, so all-notes-off clears held notes whatever its
    // channel.
    MonitorMidi(slots, Event(0xB5, 123, 0));
    EXPECT_EQ(slots.Get(DspAtomicSlots::kHeldNotes + 5), 0.0f);
    EXPECT_EQ(slots.Get(123), 0.0f);
}

TEST(MidiMonitor, ProgramChangeAndPressureAndControllers)
{
    DspAtomicSlots slots;
    // Program 0 is a valid number, so -1 stands for no program change yet.
    EXPECT_EQ(slots.Get(DspAtomicSlots::kProgramChange), -1.0f);
    EXPECT_EQ(slots.Get(DspAtomicSlots::kTempo), 120.0f);
    MonitorMidi(slots, Event(0xC0, 9, 0));
    MonitorMidi(slots, Event(0xD2, 77, 0));
    MonitorMidi(slots, Event(0xB0, 7, 99));
    EXPECT_EQ(slots.Get(DspAtomicSlots::kProgramChange), 9.0f);
    EXPECT_EQ(slots.Get(DspAtomicSlots::kChannelPressure), 77.0f);
    EXPECT_EQ(slots.Get(7), 99.0f);
}

TEST(MidiMonitor, LastControllerMarksTheLowHalfOfAFourteenBitPair)
{
    DspAtomicSlots slots;
    RecordControllerMessage(slots, Event(0xB2, 7, 100));
    auto packed = static_cast<std::uint32_t>(slots.Get(DspAtomicSlots::kLastController));
    // Number, value from bit 8, channel from bit 16 and a set bit 20. The sum stays below 2^24, so
    // the float slot holds it exactly.
    EXPECT_EQ(packed, 7u | (100u << 8) | (2u << 16) | (1u << 20));
    RecordControllerMessage(slots, Event(0xB2, 39, 5));
    packed = static_cast<std::uint32_t>(slots.Get(DspAtomicSlots::kLastController));
    // Controller 39 is 7 + 32, the low half of controller 7, and follows it on the same channel,
    // so bit 21 is set too.
    EXPECT_EQ(packed, 39u | (5u << 8) | (2u << 16) | (1u << 20) | (1u << 21));

    RecordControllerMessage(slots, Event(0xB2, 7, 100));
    RecordControllerMessage(slots, Event(0xB3, 39, 5)); // other channel: no pair
    packed = static_cast<std::uint32_t>(slots.Get(DspAtomicSlots::kLastController));
    EXPECT_EQ(packed & (1u << 21), 0u);

    RecordControllerMessage(slots, Event(0xE1, 0, 64));
    packed = static_cast<std::uint32_t>(slots.Get(DspAtomicSlots::kLastController));
    EXPECT_EQ(packed, 129u | (64u << 8) | (1u << 16) | (1u << 20));
    // Cleared first because a recorded message always sets bit 20, so a slot still at 0 proves
    // nothing was written.
    slots.Set(DspAtomicSlots::kLastController, 0.0f);
    RecordControllerMessage(slots, Event(0x90, 60, 100)); // not a controller
    EXPECT_EQ(slots.Get(DspAtomicSlots::kLastController), 0.0f);
}
