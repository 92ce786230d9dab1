// The MIDI input merge: order of its two streams and what happens when a block overflows.

#include <gtest/gtest.h>

#include <string>

#include "duredod4/modules/midi_merge.h"

namespace
{

/** A producer's MIDI output holding `count` note-ons numbered from `first`, each tagged with its number. */
void Fill(nd4::OutputMidi& out, int first, int count)
{
    // Without this, events from the previous `Fill` would stay in front of the new ones.
    out.Clear();
    for (int i = 0; i < count; ++i)
    {
        out.Append(nd4::MidiEvent::Make(0x90, static_cast<std::uint8_t>(first + i), 100,
                                        static_cast<std::uint32_t>(first + i)));
    }
}

// Counts matches that do not overlap, as each search resumes behind the last hit. `line` must not
// be empty, or the search would never advance.
std::size_t CountLines(const std::string& text, const std::string& line)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
    {
        ++count;
    }
    return count;
}

} // namespace

TEST(MidiMerge, HostEventsComeFirstAndOverflowDropsTheKeyboards)
{
    nd4::MidiMerge<2> merge{48000.0f};
    nd4::OutputMidi host;
    nd4::OutputMidi keyboard;
    merge.inMidi[0].source = &host;
    merge.inMidi[1].source = &keyboard;

    Fill(host, 0, 3);
    Fill(keyboard, 100, 2);
    merge.Process(24);
    // A reference to the live output, so these checks have to run before the next `Process`
    // refills it.
    const nd4::MidiBlock& small = merge.outMidi.block;
    ASSERT_EQ(small.count, 5u);
    const int order[] = {0, 1, 2, 100, 101};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(small.events[i].Data1(), order[i]);
        EXPECT_EQ(small.events[i].extra, static_cast<std::uint32_t>(order[i])) << "tags travel unchanged";
    }

    // The notes run on from 0..59 to 60..119, so in the merged block an event's index equals its
    // note. Of the 120 events 100 fit: all 60 from the host and 40 from the keyboard, which leaves
    // 20 to drop, with one message each.
    Fill(host, 0, 60);
    Fill(keyboard, 60, 60);
    testing::internal::CaptureStderr();
    merge.Process(24);
    const std::string messages = testing::internal::GetCapturedStderr();
    const nd4::MidiBlock& full = merge.outMidi.block;
    ASSERT_EQ(full.count, nd4::kMaxMidi);
    EXPECT_EQ(full.events[59].Data1(), 59);
    EXPECT_EQ(full.events[99].Data1(), 99) << "the first 40 keyboard events fit";
    EXPECT_EQ(CountLines(messages, "Failed to append MIDI event, you might want to increase kMaxMidi\n"), 20u);

    Fill(host, 0, 0);
    Fill(keyboard, 0, 0);
    merge.Process(24);
    EXPECT_EQ(merge.outMidi.block.count, 0u) << "nothing is kept between blocks";
}
