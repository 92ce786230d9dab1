// The controller against the fake engine, with real threads where the hand-over is concerned.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "controller_fixture.h"
#include "parameters/multi_parameter_storage_private.h"
#include "parameters/orx_multi_parameter_controller.h"

using namespace synth_test;

namespace
{

const char* const kScripts = R"(
    state = "abc"
    saveCalls = 0
    idleCalls = 0
    safeCalls = 0
    callbacks = {
        saveState = function() saveCalls = saveCalls + 1; return state end,
        restoreState = function(s)
            if s == "bad" then error("unreadable state") end
            if s == "hold" then hold() end
            state = s
        end,
        idle = function() idleCalls = idleCalls + 1 end,
        safe = function() safeCalls = safeCalls + 1 end,
    }
)";

// A restore that keeps the safe context until the test lets it go.
std::atomic<bool> holding{false};
std::atomic<bool> releaseHold{false};

int Hold(lua_State*)
{
    holding.store(true);
    while (!releaseHold.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    holding.store(false);
    return 0;
}

class SynthController : public ControllerFixture
{
protected:
    void SetUp() override
    {
        holding.store(false);
        releaseHold.store(false);
        Start(kScripts);
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        lua_register(controller->GetInstance().LuaState(), "hold", Hold);
    }
};

MidiEventList& Events(MidiEventList& list, std::uint32_t frame, std::uint8_t status, std::uint8_t d1, std::uint8_t d2)
{
    list.Insert(frame, status, d1, d2, 0, 0.0f);
    return list;
}

} // namespace

TEST_F(SynthController, SavesOnceForSizeAndFillAndRestoresThroughTheScripts)
{
    const double callsBefore = LuaNumber("saveCalls");
    const std::uint64_t size = controller->saveState(nullptr, 0);
    ASSERT_EQ(size, 3u);
    char buffer[8] = {};
    EXPECT_EQ(controller->saveState(buffer, size), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(LuaNumber("saveCalls"), callsBefore + 1);

    char small[2];
    EXPECT_EQ(controller->saveState(small, sizeof small), 0u); // too small: nothing copied

    EXPECT_TRUE(controller->restoreState("xyz", 3));
    EXPECT_EQ(LuaString("state"), "xyz");
    EXPECT_GE(LuaNumber("safeCalls"), 1.0); // the restore ends in the safe context's idle step
    EXPECT_EQ(controller->GetInstance().GetHandOver(), SynthInstance::kFree);

    EXPECT_FALSE(controller->restoreState("bad", 3));
    EXPECT_EQ(LuaString("state"), "xyz");
    EXPECT_FALSE(controller->restoreState(nullptr, 0));
    EXPECT_EQ(controller->GetInstance().GetHandOver(), SynthInstance::kFree);
}

// A host value that no slice has carried into the engine yet is in it when the state is saved: while the host
// renders, the save waits for a slice instead of taking the engine from it (no slice goes silent); with no audio,
// it takes the free engine itself.
TEST_F(SynthController, ASaveFollowsTheHostValuesSetBeforeIt)
{
    std::atomic<bool> stop{false};
    std::atomic<int> silent{0};
    std::atomic<int> slices{0};
    std::thread audio([&] {
        Buffers own;
        while (!stop.load())
        {
            if (controller->process(nullptr, nullptr, nullptr, own.channels, 64, true, 0, 2, nullptr) == 1)
                silent.fetch_add(1);
            slices.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    while (slices.load() < 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int round = 0; round < 20; ++round)
    {
        const float value = 0.25f + 0.01f * static_cast<float>(round);
        parameters.values[2].store(value);
        EXPECT_EQ(controller->saveState(nullptr, 0), 3u);
        EXPECT_EQ(engine.parameters[2], value) << round;
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(silent.load(), 0);

    // The host stopped rendering: the save takes the engine once the audio thread has been quiet for a while.
    parameters.values[1].store(0.75f);
    EXPECT_EQ(controller->saveState(nullptr, 0), 3u);
    EXPECT_EQ(engine.parameters[1], 0.75f);
    EXPECT_EQ(controller->GetInstance().GetHandOver(), SynthInstance::kFree);
}

TEST_F(SynthController, SilentSlicesKeepTheirMidiWhileAScriptHoldsTheEngine)
{
    std::atomic<bool> restored{false};
    std::thread script([&] { restored.store(controller->restoreState("hold", 4)); });

    // Playing slices fade out once the request is seen and hand the engine over.
    const auto start = std::chrono::steady_clock::now();
    while (!holding.load())
    {
        Slice(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_EQ(controller->GetInstance().GetHandOver(), SynthInstance::kScripts);

    const int rendered = engine.processCalls.load();
    MidiEventList host;
    buffers.left[5] = 1.0f;
    EXPECT_EQ(Slice(&Events(host, 10, 0x90, 60, 100)), 1);
    EXPECT_EQ(engine.processCalls.load(), rendered);
    EXPECT_EQ(buffers.left[5], 0.0f);

    releaseHold.store(true);
    script.join();
    EXPECT_TRUE(restored.load());
    EXPECT_EQ(controller->GetInstance().GetHandOver(), SynthInstance::kFree);

    MidiEventList next;
    EXPECT_EQ(Slice(&Events(next, 0, 0xB0, 1, 2)), 0);
    ASSERT_EQ(engine.eventCount, 2u);
    EXPECT_EQ(engine.events[0].status, 0x90); // kept from the silent slice, at frame 0, before the new event
    EXPECT_EQ(engine.events[0].frame, 0u);
    EXPECT_EQ(engine.events[1].status, 0xB0);
    Slice(nullptr);
    EXPECT_EQ(engine.eventCount, 0u);
}

TEST_F(SynthController, ARequestFadesExactlyOneBlockAndSilencesUntilGranted)
{
    orx::ScopedMutexLock keepWorkerOut(controller->GetLuaLock()); // the worker would grant the request itself
    controller->GetInstance().Slots().Set(DspAtomicSlots::kSafeContextRequest, 1.0f);
    Slice(nullptr, 64);
    EXPECT_NEAR(buffers.left[0], engine.level, 1e-6f);
    EXPECT_NEAR(buffers.left[63], engine.level / 64.0f, 1e-6f);
    EXPECT_EQ(controller->GetInstance().GetHandOver(), SynthInstance::kScripts);
    EXPECT_EQ(Slice(nullptr, 64), 1);
    EXPECT_EQ(buffers.right[10], 0.0f);

    controller->idle(); // grants the request: the scripts' safe step, then the word is free again
    EXPECT_EQ(controller->GetInstance().GetHandOver(), SynthInstance::kFree);
    EXPECT_EQ(controller->GetInstance().Slots().Get(DspAtomicSlots::kSafeContextRequest), 0.0f);
    EXPECT_EQ(Slice(nullptr, 64), 0);
    EXPECT_NEAR(buffers.left[63], engine.level, 1e-6f);
}

TEST_F(SynthController, MidiLinksMoveTheirParameterWithinTheSlice)
{
    MidiLinkMap* map = nullptr;
    {
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        map = controller->GetInstance().EnableMidiLinks();
    }
    ASSERT_NE(map, nullptr);
    const float two[] = {0.0f, 1.0f};
    map->Add(7, MidiLinkMap::kAnyChannel, 1, two, 2);
    map->Add(7, MidiLinkMap::kAnyChannel, 9, two, 2); // beyond the parameter count: never applied
    const float bend[] = {0.25f, 0.75f};
    map->Add(MidiLinkMap::kPitchBend, 0, 3, bend, 2);

    MidiEventList events;
    Events(events, 3, 0xB4, 7, 100);
    Events(events, 4, 0xE1, 0, 127); // bend on channel 2: the channel-1 link ignores it
    Slice(&events);
    EXPECT_EQ(engine.parameters[0], 1.0f);
    EXPECT_EQ(parameters.values[0].load(), 1.0f);
    EXPECT_EQ(engine.parameters[2], 0.3f);

    MidiEventList bendOne;
    Slice(&Events(bendOne, 0, 0xE0, 0, 127));
    EXPECT_EQ(engine.parameters[2], 0.75f);

    map->RemoveAll();
    {
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        controller->GetInstance().CompactMidiLinks(); // takes the free word for the moment it needs
    }
    MidiEventList low;
    Slice(&Events(low, 0, 0xB0, 7, 0));
    EXPECT_EQ(engine.parameters[0], 1.0f);
}

TEST_F(SynthController, HostsWithFewOutputsAndOfflineRendering)
{
    EXPECT_EQ(controller->process(nullptr, nullptr, nullptr, nullptr, 64, true, 0, 0, nullptr), 0);
    float mono[64];
    float* one[1] = {mono};
    engine.level = 2.0f;
    EXPECT_EQ(controller->process(nullptr, nullptr, nullptr, one, 64, true, 0, 1, nullptr), 0);
    EXPECT_EQ(mono[0], 0.99999f);
    EXPECT_EQ(controller->GetInstance().Slots().Get(DspAtomicSlots::kClipRight), 0.0f);

    const double idleBefore = LuaNumber("idleCalls");
    Slice(nullptr, 64, false);
    Slice(nullptr, 64, false);
    EXPECT_GE(LuaNumber("idleCalls"), idleBefore + 2);
}

TEST_F(SynthController, SuspendAndResumeFromAnotherThreadWhileTheAudioThreadRuns)
{
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Buffers own;
        while (!stop.load())
        {
            controller->process(nullptr, nullptr, nullptr, own.channels, 64, true, 0, 2, nullptr);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread host([&] {
        for (int i = 0; i < 20; ++i)
        {
            controller->suspend();
            EXPECT_FALSE(controller->GetInstance().IsRunning());
            EXPECT_TRUE(controller->GetInstance().IsInSafeContext());
            controller->samplingRateChanged(i % 2 == 0 ? 44100.0f : 48000.0f);
            EXPECT_TRUE(controller->GetInstance().IsRunning());
        }
    });
    host.join();
    stop.store(true);
    audio.join();
    EXPECT_FALSE(controller->GetInstance().IsInSafeContext());
    EXPECT_EQ(controller->GetInstance().SampleRate(), 48000.0f);
    // The rate changes were bridged by saving and restoring the scripts' state.
    EXPECT_EQ(LuaString("state"), "abc");
    EXPECT_GE(LuaNumber("saveCalls"), 20.0);
}

// The kernel's real parameter controller between every thread at once: MIDI links set parameters on the audio
// thread while the scripts set and read them under the Lua lock, the host writes its storage, states are saved and
// restored and the instance is switched off and on at changing rates. The engine only ever runs while the audio
// thread holds the word.
TEST_F(SynthController, StressesEveryThreadTogether)
{
    TearDown(); // the fixture's controller over the fake parameters; this one runs over the real controller
    MultiParameterStoragePrivate storage;
    storage.Resize(FakeEngine::kParameters);
    for (std::uint64_t i = 0; i < FakeEngine::kParameters; ++i)
        storage.DefineParameter(i, "p" + std::to_string(i), 0.0f, 10.0f, 5.0f, false, true, nullptr, 1.0f, {});
    OrxMultiParameterController parameters(storage, false);
    Start(kScripts, parameters);
    {
        orx::ScopedMutexLock lock(controller->GetLuaLock());
        MidiLinkMap* map = controller->GetInstance().EnableMidiLinks();
        float range[128];
        for (int i = 0; i < 128; ++i)
            range[i] = static_cast<float>(i) / 127.0f * 10.0f;
        map->Add(7, MidiLinkMap::kAnyChannel, 1, range, 128);
        map->Add(7, MidiLinkMap::kAnyChannel, 2, range, 128);
    }
    engine.instance = &controller->GetInstance();
    engine.processTime = std::chrono::microseconds(100);

    std::atomic<bool> stop{false};
    // The host never switches the instance off while a script sets a parameter: a stopped instance sends script
    // values straight to the engine, which a host would not be processing then.
    std::mutex onOff;
    std::thread audio([&] {
        Buffers own;
        MidiEventList events;
        std::uint8_t value = 0;
        while (!stop.load())
        {
            events.Clear();
            events.Insert(1, 0xB0, 7, static_cast<std::uint8_t>(value++ & 0x7F), 0, 0.0f);
            controller->process(&events, nullptr, nullptr, own.channels, 64, true, 0, 2, nullptr);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::thread host([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            storage.SetValue(2, static_cast<float>(i % 100) / 100.0f);
            storage.SetValue(3, static_cast<float>(i % 7) / 7.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    std::thread scripts([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            std::lock_guard on(onOff);
            orx::ScopedMutexLock lock(controller->GetLuaLock());
            lua_State* L = controller->GetInstance().LuaState();
            const std::string poke = "synth.setParameter(" + std::to_string(i % 4 + 1) + ", " +
                                     std::to_string(i % 11) + ") local all = synth.getAllParameters()";
            EXPECT_TRUE(orx::RunLuaString(L, poke));
        }
    });
    std::thread states([&] {
        char buffer[16];
        while (!stop.load())
        {
            const std::uint64_t size = controller->saveState(nullptr, 0);
            if (size > 0 && size <= sizeof buffer && controller->saveState(buffer, size) == size)
                controller->restoreState(buffer, size);
        }
    });
    std::thread power([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            {
                std::lock_guard off(onOff);
                controller->suspend();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // A new rate is bridged by saving and restoring the scripts' state, while the host saves too.
                controller->samplingRateChanged(i % 4 == 0 ? 44100.0f : 48000.0f);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop.store(true);
    for (std::thread* t : {&audio, &host, &scripts, &states, &power})
        t->join();
    EXPECT_EQ(LuaString("state"), "abc");
    EXPECT_GT(engine.processCalls.load(), 0);
    EXPECT_EQ(engine.processedWithoutTheWord.load(), 0);

    // Once the threads are gone every read agrees with the storage again.
    for (std::uint64_t i = 0; i < FakeEngine::kParameters; ++i)
        EXPECT_NEAR(parameters.GetParameter(i), storage.GetDefinition(i)->ToPlain(storage.GetValue(i)), 1e-4f) << i;
    controller.reset();
}
