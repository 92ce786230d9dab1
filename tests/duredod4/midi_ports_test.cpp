/*
 * Checks how MIDI events are packed, stored in an output port's block and seen by a connected
 * input port. Connecting means pointing the input's source at an output; reading then goes through
 * that output to its block. The block has a fixed capacity, so Append can refuse an event, and
 * Clear empties the block for refilling.
 */
#include "duredod4/duredod4.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const std::string kOverflow = "Failed to append MIDI event, you might want to increase kMaxMidi\n";

TEST(Midi, UnconnectedInputSeesNoEvents)
{
    nd4::InputMidi input;
    // An unconnected input points at a shared empty buffer and not at null, so Events() can be
    // read without a check for a connection.
    EXPECT_EQ(input.source, &nd4::EmptyMidiBuffer);
    EXPECT_EQ(input.Events().count, 0u);
    EXPECT_EQ(nd4::EmptyMidiBuffer.blockPtr, &nd4::EmptyMidiBuffer.block);
}

TEST(Midi, EventPacksStatusAndDataBytes)
{
    const nd4::MidiEvent e = nd4::MidiEvent::Make(0x90, 60, 100, 7);
    // Status is in the lowest byte, then the two data bytes: 0x90, 60 = 0x3C and 100 = 0x64 give
    // 0x643C90.
    EXPECT_EQ(e.message, 0x90u | 60u << 8 | 100u << 16);
    EXPECT_EQ(e.extra, 7u);
    EXPECT_EQ(e.Status(), 0x90);
    EXPECT_EQ(e.Data1(), 60);
    EXPECT_EQ(e.Data2(), 100);
}

TEST(Midi, ConnectedInputReadsTheProducersBlock)
{
    nd4::OutputMidi output;
    nd4::InputMidi input;
    input.source = &output;
    output.Clear();
    output.Append(nd4::MidiEvent::Make(0x90, 60, 1));
    output.Append(nd4::MidiEvent::Make(0x80, 60, 0));
    ASSERT_EQ(input.Events().count, 2u);
    EXPECT_EQ(input.Events().events[1].Status(), 0x80);
}

TEST(Midi, OverflowDropsEachExtraEventWithOneMessage)
{
    nd4::OutputMidi output;
    output.Clear();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100; ++i)
    {
        // The block takes exactly 100 events; the 101st is the first to be refused.
        ASSERT_TRUE(output.Append(nd4::MidiEvent::Make(0x90, static_cast<uint8_t>(i), 1)));
    }
    const std::string quiet = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet, "");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(output.Append(nd4::MidiEvent::Make(0x90, 101, 1)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kOverflow);

    testing::internal::CaptureStderr();
    output.Append(nd4::MidiEvent::Make(0x90, 102, 1));
    output.Append(nd4::MidiEvent::Make(0x90, 103, 1));
    // The message comes once per dropped event, so two drops give two lines.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kOverflow + kOverflow);

    EXPECT_EQ(output.block.count, nd4::kMaxMidi);
    // Refused events must not overwrite stored ones: the last slot still holds note 99, and the
    // count stays at the capacity.
    EXPECT_EQ(output.block.events[99].Data1(), 99);

    output.Clear();
    EXPECT_EQ(output.block.count, 0u);
}

TEST(Midi, ClearReportsAMovedBlockPointerAndCarriesOn)
{
    nd4::OutputMidi output;
    nd4::OutputMidi other;
    output.Append(nd4::MidiEvent::Make(0x90, 1, 1));
    // Breaks the rule that an output's blockPtr points at its own block. Clear reports this, yet
    // still empties the port's own block.
    output.blockPtr = &other.block;
    testing::internal::CaptureStderr();
    output.Clear();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Assert failed ../../../src/duredod4/duredod4:1597\n");
    EXPECT_EQ(output.block.count, 0u);
}

} // namespace
