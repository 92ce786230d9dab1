// The audio-thread step with MIDI, links, injected events and parameter changes flowing: not one heap call.

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "parameters/multi_parameter_storage_private.h"
#include "parameters/orx_multi_parameter_controller.h"
#include "realtime/allocation_guard.h"

using namespace synth_test;

class AudioStepAllocation : public ControllerFixture
{};

TEST_F(AudioStepAllocation, TheStepNeverTouchesTheHeap)
{
    Start("callbacks = {}");
    SynthInstance& instance = controller->GetInstance();
    {
        // The links are added under the Lua lock and ahead of the measured loop, so whatever
        // memory they need is not counted.
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        MidiLinkMap* map = instance.EnableMidiLinks();
        const float two[] = {0.0f, 1.0f};
        // The link's parameter number counts from 1, as the last checks in this file show, so
        // these two links drive indexes 0 and 1 and leave index 3 to the direct writes below.
        map->Add(7, MidiLinkMap::kAnyChannel, 1, two, 2);
        map->Add(MidiLinkMap::kPitchBend, 0, 2, two, 2);
    }
    MidiEventList host;
    for (int i = 0; i < 3; ++i)
        instance.Ring().Push(0x00403C90u, orx::GetTimeInSeconds() + 0.001 * i, 0.0f);

    // The count is shared by the process, so the test compares it with its earlier value instead
    // of zero.
    const std::size_t before = realtime::AllocationGuard::Violations();
    for (int slice = 0; slice < 200; ++slice)
    {
        host.Clear();
        // The masks keep the data bytes within 7 bits over 200 slices: slice 128 sends 0 again.
        host.Insert(2, 0xB0, 7, static_cast<std::uint8_t>(slice & 0x7F), 0, 0.0f);
        host.Insert(5, 0xE0, 0, static_cast<std::uint8_t>((slice * 3) & 0x7F), 0, 0.0f);
        host.Insert(9, 0x90, 60, 100, 0, 0.0f);
        host.Insert(70, 0x80, 60, 0, 0, 0.0f); // beyond this slice
        parameters.values[3].store(static_cast<float>(slice));
        if (slice == 100)
            instance.Slots().Set(DspAtomicSlots::kSafeContextRequest, 1.0f); // fade, then silent slices
        // Declared after the events are prepared and destroyed at the end of each pass, so the
        // guard spans the slice and nothing else.
        realtime::AllocationGuard guard;
        Slice(&host, 64);
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    // Shows that the engine really ran; a step that returned early would also make no heap calls.
    EXPECT_GT(engine.processCalls.load(), 50);
}

// MIDI links write through the kernel's real parameter controller on the audio thread: no lock, no heap.
TEST(AudioStepAllocationWithTheParameterController, LinkedParametersTouchNoHeap)
{
    FakeEngine engine;
    MultiParameterStoragePrivate storage;
    storage.Resize(FakeEngine::kParameters);
    for (std::uint64_t i = 0; i < FakeEngine::kParameters; ++i)
        storage.DefineParameter(i, "p" + std::to_string(i), 0.0f, 10.0f, 5.0f, false, true, nullptr, 1.0f, {});
    OrxMultiParameterController parameters(storage, false);
    Buffers buffers;
    // Declared after the engine, parameters and buffers, so it is destroyed before the objects it
    // points to.
    OrxSynthController controller{std::string(), orx::HostText()};
    {
        orx::ScopedMutexLock lock(controller.GetLuaLock());
        ASSERT_TRUE(orx::RunLuaString(controller.EnsureLuaState(), "callbacks = {}"));
        controller.initialize(&engine, &parameters);
        float range[128];
        // One value per 7-bit position over the parameter's range of 0 to 10: position 0 gives 0
        // and 127 gives 10.
        for (int i = 0; i < 128; ++i)
            range[i] = static_cast<float>(i) / 127.0f * 10.0f;
        MidiLinkMap* map = controller.GetInstance().EnableMidiLinks();
        map->Add(7, MidiLinkMap::kAnyChannel, 2, range, 128);
        map->Add(MidiLinkMap::kPitchBend, 0, 3, range, 128);
    }
    controller.samplingRateChanged(48000.0f);

    MidiEventList host;
    const std::size_t before = realtime::AllocationGuard::Violations();
    for (int slice = 0; slice < 100; ++slice)
    {
        host.Clear();
        host.Insert(1, 0xB0, 7, static_cast<std::uint8_t>(slice), 0, 0.0f);
        host.Insert(3, 0xE0, 0, static_cast<std::uint8_t>(127 - slice), 0, 0.0f);
        realtime::AllocationGuard guard;
        controller.process(&host, nullptr, nullptr, buffers.channels, 64, true, 0, 2, nullptr);
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    // The last slice sends 99, so the controller holds 99 / 127 * 10, about 7.795, while the
    // storage holds the same value normalised, about 0.7795. Link number 2 is index 1 here.
    EXPECT_NEAR(parameters.GetParameter(1), 99.0f / 127.0f * 10.0f, 1e-3f); // the link reached the controller
    EXPECT_NEAR(storage.GetValue(1), 99.0f / 127.0f, 1e-4f);
}
