// The audio-thread step with MIDI, links, injected events and parameter changes flowing: not one heap call.

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "realtime/allocation_guard.h"

using namespace synth_test;

class AudioStepAllocation : public ControllerFixture
{};

TEST_F(AudioStepAllocation, TheStepNeverTouchesTheHeap)
{
    Start("callbacks = {}");
    SynthInstance& instance = controller->GetInstance();
    {
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        MidiLinkMap* map = instance.EnableMidiLinks();
        const float two[] = {0.0f, 1.0f};
        map->Add(7, MidiLinkMap::kAnyChannel, 1, two, 2);
        map->Add(MidiLinkMap::kPitchBend, 0, 2, two, 2);
    }
    MidiEventList host;
    for (int i = 0; i < 3; ++i)
        instance.Ring().Push(0x00403C90u, orx::GetTimeInSeconds() + 0.001 * i, 0.0f);

    const std::size_t before = realtime::AllocationGuard::Violations();
    for (int slice = 0; slice < 200; ++slice)
    {
        host.Clear();
        host.Insert(2, 0xB0, 7, static_cast<std::uint8_t>(slice & 0x7F), 0, 0.0f);
        host.Insert(5, 0xE0, 0, static_cast<std::uint8_t>((slice * 3) & 0x7F), 0, 0.0f);
        host.Insert(9, 0x90, 60, 100, 0, 0.0f);
        host.Insert(70, 0x80, 60, 0, 0, 0.0f); // beyond this slice
        parameters.values[3].store(static_cast<float>(slice));
        if (slice == 100)
            instance.Slots().Set(DspAtomicSlots::kSafeContextRequest, 1.0f); // fade, then silent slices
        realtime::AllocationGuard guard;
        Slice(&host, 64);
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    EXPECT_GT(engine.processCalls.load(), 50);
}
