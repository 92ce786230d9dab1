/*
 * Exercises MidiEventList through inserting, indexed reading, growing, advancing and clearing, and
 * checks the free function MidiChannelOf. Lists are filled through AddAt or Insert and then
 * compared through Frames or At. No list is shared between tests, so they can run in any order.
 */
#include "engine_interface/midi_event_list.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

std::vector<std::uint32_t> Frames(const MidiEventList& list)
{
    std::vector<std::uint32_t> frames;
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
        frames.push_back(list.At(i).frame);
    return frames;
}

// Status 0xB0 is a control change, so the note-on conversion tested below does not apply and data1
// can serve as a tag.
void AddAt(MidiEventList& list, std::uint32_t frame, std::uint8_t data1)
{
    list.Insert(frame, 0xB0, data1, 1, 0, 0.0f);
}

} // namespace

TEST(MidiEventList, KeepsTimeOrderAndInsertionOrderWithinAFrame)
{
    MidiEventList list;
    AddAt(list, 10, 1);
    AddAt(list, 5, 2);
    AddAt(list, 10, 3);
    AddAt(list, 0, 4);
    EXPECT_EQ(Frames(list), (std::vector<std::uint32_t>{0, 5, 10, 10}));
    // Equal frames look alike in Frames, so data1 shows that the event inserted first (1) still
    // precedes the later one (3).
    EXPECT_EQ(list.At(2).data1, 1);
    EXPECT_EQ(list.At(3).data1, 3);
}

TEST(MidiEventList, NoteOnWithZeroVelocityIsStoredAsNoteOff)
{
    MidiEventList list;
    list.Insert(0, 0x90, 60, 0, 0, 0.0f);
    // The channel bits must survive the conversion: 0x99 becomes 0x89, while velocity 0 becomes
    // 64.
    list.Insert(1, 0x99, 38, 0, 0, 0.0f);
    list.Insert(2, 0x90, 60, 1, 0, 0.0f);
    EXPECT_EQ(list.At(0).status, 0x80);
    EXPECT_EQ(list.At(0).data2, 64);
    EXPECT_EQ(list.At(1).status, 0x89);
    EXPECT_EQ(list.At(1).data2, 64);
    EXPECT_EQ(list.At(2).status, 0x90); // a real note-on stays
}

TEST(MidiEventList, GrowsToTheHeapByDoublingAndKeepsOrder)
{
    auto list = std::make_unique<MidiEventList>();
    EXPECT_EQ(list->GetCapacity(), 1024u);
    // Halving i puts events in pairs on one frame (0, 0, 1, 1, ...), so growth must also keep
    // insertion order within a frame. The 1025th insertion is the first beyond the initial 1024.
    for (std::uint32_t i = 0; i < 1025; ++i)
        list->Insert(i / 2, 0xB0, static_cast<std::uint8_t>(i % 128), 0, 0, static_cast<float>(i));
    EXPECT_EQ(list->GetCapacity(), 2048u);
    ASSERT_EQ(list->GetCount(), 1025u);
    for (std::uint64_t i = 0; i < 1025; ++i)
        ASSERT_EQ(list->At(i).extra, static_cast<float>(i));

    // A requested capacity is taken as given, not rounded up to a power of two.
    MidiEventList large(5000);
    EXPECT_EQ(large.GetCapacity(), 5000u);
}

TEST(MidiEventList, AdvanceDropsDueEventsUpToTheLimitAndShiftsTheRest)
{
    struct Case
    {
        std::uint32_t limit;
        std::vector<std::uint32_t> expected;
    };
    // Advancing by 6 makes the events at 0 and 5 due and moves 10 to 4. With limit 1 one due event
    // is dropped and the other stays at frame 0, as an unsigned frame cannot go negative.
    for (const Case& c : {Case{MidiEventList::kNoDropLimit, {4}}, Case{1, {0, 4}}, Case{0, {0, 0, 4}}})
    {
        MidiEventList list;
        for (std::uint32_t frame : {0u, 5u, 10u})
            AddAt(list, frame, 0);
        list.Advance(6, c.limit);
        EXPECT_EQ(Frames(list), c.expected) << "limit " << c.limit;
    }
    MidiEventList empty;
    empty.Advance(6);
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(MidiEventList, ReadsPastTheEndGiveAZeroEvent)
{
    MidiEventList list;
    AddAt(list, 3, 7);
    const MidiEvent& past = list.At(1);
    EXPECT_EQ(past.frame, 0u);
    EXPECT_EQ(past.status, 0);
    // Once cleared, index 0 is past the end too, so the old 0xB0 must not show through.
    list.Clear();
    EXPECT_EQ(list.At(0).status, 0);
}

TEST(MidiEventList, ChannelOfMessages)
{
    struct Case
    {
        std::uint8_t status, data1;
        int channel;
    };
    // The low four bits of the status give the channel, so 0x9F yields 15. For 0xF0 it comes from
    // data1, and only when its top bit is set: 0x85 yields 5, 0x05 yields -1.
    for (const Case& c : {Case{0x80, 0, 0}, Case{0x9F, 0, 15}, Case{0xE3, 0, 3}, Case{0xF0, 0x85, 5},
                          Case{0xF0, 0x05, -1}, Case{0xF8, 0x85, -1}, Case{0x40, 0, -1}})
    {
        MidiEvent event;
        event.status = c.status;
        event.data1 = c.data1;
        EXPECT_EQ(MidiChannelOf(event), c.channel) << int(c.status);
    }
}
