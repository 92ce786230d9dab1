// The MIDI ring between the MIDI input thread and the audio thread, and the event list it fills each block.

#include "standalone/midi_event_block.h"
#include "standalone/midi_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{

using orx::MidiEventBlock;
using orx::MidiRing;
using orx::MidiRingEntry;

/** Drains the ring into the block, as the host does at the start of each audio block. */
const VstEvents& Drain(MidiRing& ring, MidiEventBlock& block)
{
    // Cleared first, so the list holds this drain's messages alone. The reference handed back
    // belongs to the block: read it before the next Drain with the same block.
    block.clear();
    ring.drain([&](const MidiRingEntry& entry) { block.add(entry); });
    return *block.events();
}

// The list holds pointers to the general event type; the cast is right only because these tests
// put nothing but MIDI messages into it.
const VstMidiEvent& Midi(const VstEvents& events, int i)
{
    return *reinterpret_cast<const VstMidiEvent*>(events.events[i]);
}

TEST(MidiRing, MessagesOfABlockArriveInOrderAsRealTimeEventsAtFrameZero)
{
    auto ring = std::make_unique<MidiRing>();
    MidiEventBlock block;
    EXPECT_EQ(Drain(*ring, block).numEvents, 0); // a block without MIDI gives an empty list

    // The last argument is the number of bytes in the message: 3 for a note, 1 for a clock, 2 for
    // a program change.
    ASSERT_TRUE(ring->push(0x90, 60, 100, 3));
    ASSERT_TRUE(ring->push(0xF8, 0x7F, 0x7F, 1)); // clock: the data bytes it does not have are 0
    ASSERT_TRUE(ring->push(0xC0, 5, 0x7F, 2));
    // Lengths outside 1 to 3 are refused. They don't count as dropped, as the zero at the end of
    // the test shows.
    EXPECT_FALSE(ring->push(0x90, 1, 2, 4));
    EXPECT_FALSE(ring->push(0x90, 1, 2, 0));

    const VstEvents& events = Drain(*ring, block);
    ASSERT_EQ(events.numEvents, 3);
    EXPECT_EQ(events.reserved, 0);
    // The 0x7F bytes pushed beyond a message's length must come out as 0.
    const unsigned char expected[3][3] = {{0x90, 60, 100}, {0xF8, 0, 0}, {0xC0, 5, 0}};
    for (int i = 0; i < 3; ++i)
    {
        const VstMidiEvent& event = Midi(events, i);
        EXPECT_EQ(event.type, kVstMidiType);
        EXPECT_EQ(event.byteSize, 32);
        EXPECT_EQ(event.deltaFrames, 0);
        EXPECT_EQ(event.flags, kVstMidiEventIsRealtime);
        EXPECT_EQ(event.noteLength, 0);
        EXPECT_EQ(event.noteOffset, 0);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(event.midiData[b], expected[i][b]) << "event " << i << " byte " << b;
        EXPECT_EQ(event.midiData[3], 0);
        EXPECT_EQ(event.detune, 0);
        EXPECT_EQ(event.noteOffVelocity, 0);
    }
    EXPECT_EQ(Drain(*ring, block).numEvents, 0);
    EXPECT_EQ(ring->droppedCount(), 0u);
}

TEST(MidiRing, ARunAcrossTheWrapStaysInOrder)
{
    auto ring = std::make_unique<MidiRing>();
    MidiEventBlock block;
    for (int round = 0; round < 3; ++round)
    {
        // The index travels as two 7-bit data bytes: 1000 gives 104 and 7, and 104 | (7 << 7) is
        // 1000 again. All 7000 have to fit at once, while 21000 pass through the ring in three
        // rounds.
        for (int i = 0; i < 7000; ++i)
            ASSERT_TRUE(
                ring->push(0xB0, static_cast<std::uint8_t>(i & 0x7F), static_cast<std::uint8_t>((i >> 7) & 0x7F), 3));
        const VstEvents& events = Drain(*ring, block);
        ASSERT_EQ(events.numEvents, 7000);
        for (int i = 0; i < 7000; ++i)
        {
            const VstMidiEvent& event = Midi(events, i);
            ASSERT_EQ(event.midiData[1] | (event.midiData[2] << 7), i) << "round " << round;
        }
    }
}

// A flood keeps the backlog: the newest messages are the ones dropped, and counted.
TEST(MidiRing, AFullRingDropsTheNewestAndCountsThem)
{
    auto ring = std::make_unique<MidiRing>();
    MidiEventBlock block;
    // The results are ignored because the last pushes are meant to fail. The ring holds kCapacity
    // - 1 messages, so of kCapacity + 500 exactly 501 are dropped.
    for (int i = 0; i < MidiRing::kCapacity + 500; ++i)
        ring->push(0xB0, static_cast<std::uint8_t>(i & 0x7F), static_cast<std::uint8_t>((i >> 7) & 0x7F), 3);
    EXPECT_EQ(ring->droppedCount(), 501u);

    const VstEvents& events = Drain(*ring, block);
    ASSERT_EQ(events.numEvents, MidiRing::kCapacity - 1);
    // Indices running up from 0 without a gap show that the oldest messages were the ones kept.
    for (int i = 0; i < events.numEvents; ++i)
        ASSERT_EQ(Midi(events, i).midiData[1] | (Midi(events, i).midiData[2] << 7), i);

    // Room again once read.
    EXPECT_TRUE(ring->push(0x80, 60, 0, 3));
    EXPECT_EQ(Drain(*ring, block).numEvents, 1);
}

TEST(MidiRing, OneWriterAndOneReaderLoseNothingWhileThereIsRoom)
{
    auto ring = std::make_unique<MidiRing>();
    constexpr int kMessages = 200000;
    std::thread writer([&] {
        // The index moves on only after a successful push, so a full ring makes the writer try the
        // same message again instead of skipping it.
        for (int i = 0; i < kMessages;)
            if (ring->push(0xB0, static_cast<std::uint8_t>(i & 0x7F), static_cast<std::uint8_t>((i >> 7) & 0x7F), 3))
                ++i;
    });
    // Plain variables are enough, since drain calls the lambda on this thread and the writer never
    // touches them.
    int received = 0;
    bool inOrder = true;
    while (received < kMessages)
        ring->drain([&](const MidiRingEntry& entry) {
            // Two data bytes carry 14 bits, so the count is cut to match: message 16384 arrives as
            // 0, and 16384 & 0x3FFF is 0. Once false, inOrder stays false.
            inOrder = inOrder && (entry.byte1 | (entry.byte2 << 7)) == (received & 0x3FFF);
            ++received;
        });
    writer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, kMessages);
}

} // namespace
