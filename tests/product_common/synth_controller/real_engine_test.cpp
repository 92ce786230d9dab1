// The controller over the engine of this product: slices with MIDI run through it, suspend and resume bridge a rate
// change, and the output stays within the clip stage's limit.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/support/document_fixture.h"
#include "engine/synth.h"
#include "fake_engine.h"
#include "product_common/synth_controller/orx_synth_controller.h"
#include "product_common/synth_controller/synth_instance.h"

using namespace synth_test;

using SynthControllerWithTheEngine = EngineTest::DocumentTest;

TEST_F(SynthControllerWithTheEngine, RendersSlicesAndBridgesARateChange)
{
    // Declared outside the inner block so that the controller, which holds pointers to the engine
    // and the parameters, is destroyed before Terminate() runs.
    Voltarium::Synth engine;
    FakeParameters parameters;
    Buffers buffers;
    {
        OrxSynthController controller{std::string(), orx::HostText()};
        {
            // The Lua state is created and the controller initialized under one hold of the Lua
            // lock, which is released before the first rate is set.
            orx::ScopedMutexLock lock(controller.GetLuaLock());
            controller.EnsureLuaState();
            controller.initialize(&engine, &parameters);
        }
        EXPECT_EQ(controller.GetInstance().ParameterCount(), engine.GetNumParameters());
        ASSERT_TRUE(controller.samplingRateChanged(48000.0f));

        MidiEventList midi;
        for (int slice = 0; slice < 40; ++slice)
        {
            midi.Clear();
            // The note starts at frame 3 and ends at frame 300, so both events fall inside each
            // 512-frame slice.
            midi.Insert(3, 0x90, 60, 100, 0, 0.0f);
            midi.Insert(300, 0x80, 60, 0, 0, 0.0f);
            controller.process(&midi, nullptr, nullptr, buffers.channels, 512, true, 0, 2, nullptr);
            for (float x : buffers.left)
                ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 0.99999f);
            if (slice == 20)
            {
                // The rate changes while suspended, after slice 20. No separate resume call
                // follows: samplingRateChanged() sets the controller running again, and the
                // remaining 19 slices render at 44100 Hz.
                controller.suspend();
                controller.samplingRateChanged(44100.0f);
            }
        }
        EXPECT_EQ(controller.GetInstance().Slots().Get(DspAtomicSlots::kNoteOnSeen), 1.0f);
        EXPECT_EQ(controller.GetInstance().SampleRate(), 44100.0f);
        EXPECT_TRUE(controller.GetInstance().IsRunning());
    }
    engine.Terminate();
}
