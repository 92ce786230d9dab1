#include <gtest/gtest.h>

#include "engine_interface/midi_event_list.h"
#include "product_common/synth_controller/injected_midi_ring.h"

TEST(InjectedMidiRing, PlacesEventsAtTheirFramesFromNow)
{
    InjectedMidiRing ring;
    MidiEventList queue;
    ring.Push(0x00643C90u, 9.0, 0.5f);   // in the past: frame 0
    ring.Push(0x00003C80u, 10.01, 0.0f); // 10 ms ahead at 48 kHz
    ring.Drain(queue, 10.0, 48000.0);
    ASSERT_EQ(queue.GetCount(), 2u);
    EXPECT_EQ(queue.At(0).frame, 0u);
    EXPECT_EQ(queue.At(0).status, 0x90);
    EXPECT_EQ(queue.At(0).data1, 0x3C);
    EXPECT_EQ(queue.At(0).data2, 0x64);
    EXPECT_EQ(queue.At(0).extra, 0.5f);
    EXPECT_NEAR(queue.At(1).frame, 480u, 1u);
}

TEST(InjectedMidiRing, SkipDropsWhatCameBeforeIt)
{
    InjectedMidiRing ring;
    MidiEventList queue;
    queue.Insert(100, 0x90, 1, 1, 0, 0.0f); // queued for a later slice
    ring.Push(0x00013C90u, 0.0, 0.0f);
    ring.PushSkip();
    ring.Push(0x00013E90u, 0.0, 0.0f);
    ring.Drain(queue, 1.0, 48000.0);
    ASSERT_EQ(queue.GetCount(), 1u);
    EXPECT_EQ(queue.At(0).data1, 0x3E);
    ring.Drain(queue, 1.0, 48000.0); // the skip is used up
    EXPECT_EQ(queue.GetCount(), 1u);
}

TEST(InjectedMidiRing, AFullRingDropsNewEventsAndCountsThem)
{
    InjectedMidiRing ring;
    for (std::uint32_t i = 0; i < InjectedMidiRing::kCapacity; ++i)
        ASSERT_TRUE(ring.Push(0x90u | ((i & 0x7F) << 8), 0.0, 0.0f));
    EXPECT_FALSE(ring.Push(0x80u, 0.0, 0.0f));
    EXPECT_FALSE(ring.PushSkip());
    EXPECT_EQ(ring.DroppedCount(), 2u);

    MidiEventList queue; // takes 1024 without growing; the rest is dropped on the reader side
    ring.Drain(queue, 0.0, 48000.0);
    EXPECT_EQ(queue.GetCount(), MidiEventList::kInlineCapacity);
    EXPECT_EQ(queue.At(0).data1, 0); // the oldest entries survived
    EXPECT_TRUE(ring.Push(0x80u, 0.0, 0.0f));
}
