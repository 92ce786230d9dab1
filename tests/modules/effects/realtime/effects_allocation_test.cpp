// The effect build's input path and output chain render without touching the heap: every line and buffer is
// sized when the rate is set, also after a rate change, and moving every control allocates nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modules/effects/effects_rig.h"
#include "realtime/allocation_guard.h"

using namespace EffectsTest;

namespace
{

/** Renders `blocks` blocks of a sine through the host input while every given control moves. */
void RenderMoving(Rig& rig, std::vector<float*>& controls, std::size_t blocks)
{
    // The length is read on each call because a rate change alters it.
    const std::size_t n = rig.BlockLength();
    // The buffers live on the stack at full capacity, since this function runs under the
    // allocation guard and a vector here would itself count as an allocation.
    float left[nd4::kAudioBufferSize];
    float right[nd4::kAudioBufferSize];
    float* host[2] = {left, right};
    for (std::size_t b = 0; b < blocks; ++b)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            // The phase uses the running frame number b * n + i, so the sine continues smoothly
            // across block borders.
            left[i] = std::sin(0.01f * static_cast<float>(b * n + i));
            right[i] = -left[i];
        }
        // Each control climbs by 0.1 per block from 0 to 9.9 and then jumps back, and neighbours
        // are offset by 37 steps: in block 0 the second control starts at 3.7. The jump gives
        // trigger inputs a fresh rising edge later in each cycle.
        for (std::size_t c = 0; c < controls.size(); ++c)
        {
            *controls[c] = static_cast<float>((b + c * 37) % 100) * 0.1f;
        }
        // The host module forgets the pointers after a block, so they are handed over each time.
        rig.state.SetInputBuffers(host, 2);
        rig.state.RenderBlock();
    }
}

} // namespace

TEST(EffectsRealtime, InputPathAndOutputChainRenderOffTheHeap)
{
    Rig rig(44100.0f);
    Voltarium::Module& clock = rig.Create("MasterClock");
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    Voltarium::Module& input = rig.Create("StereoAudioIn");
    Voltarium::Module& delay = rig.Create("OutputEffectDelay");
    Voltarium::Module& reverb = rig.Create("OutputEffectReverb");
    Voltarium::Module& dryWet = rig.Create("InternalEffectDryWet");
    Voltarium::Module& fader = rig.Create("Crossfader2Ch");
    rig.Connect(host, "outAudioLeft", input, "inAudioLeft");
    rig.Connect(host, "outAudioRight", input, "inAudioRight");
    rig.Connect(input, "outAudioLeft", delay, "inAudioLeft");
    rig.Connect(input, "outAudioRight", delay, "inAudioRight");
    // The clock's tempo modulates the delay time on top of the moving knob, so both routes to it
    // change during the run.
    rig.Connect(clock, "outTempo", delay, "inDelay", 1);
    rig.Connect(delay, "outAudioLeft", reverb, "inAudioLeft");
    rig.Connect(delay, "outAudioRight", reverb, "inAudioRight");
    rig.Connect(input, "outAudioLeft", dryWet, "inSignal1_1");
    rig.Connect(input, "outAudioRight", dryWet, "inSignal2_1");
    rig.Connect(reverb, "outAudioLeft", dryWet, "inSignal1_2");
    rig.Connect(reverb, "outAudioRight", dryWet, "inSignal2_2");
    rig.Connect(dryWet, "outSignal1", fader, "inSignal1_1");
    rig.Connect(input, "outAudioLeft", fader, "inSignal1_4");
    rig.Connect(host, "outAudioRight", fader, "inAudioModulation");

    std::vector<float*> controls = {
        input.GetCVInputValuePointer("inGain"),
        delay.GetCVInputValuePointer("inDelay"),
        delay.GetCVInputValuePointer("inFeedback"),
        delay.GetCVInputValuePointer("inWet"),
        reverb.GetCVInputValuePointer("inDecay"),
        reverb.GetCVInputValuePointer("inHighFreqDecayRatio"),
        reverb.GetCVInputValuePointer("inMix"),
        dryWet.GetCVInputValuePointer("inCrossfade"),
        dryWet.GetCVInputValuePointer("inCrossfadeCurve"),
        fader.GetCVInputValuePointer("inCrossfade"),
        fader.GetCVInputValuePointer("inStepTrigManual"),
        fader.GetCVInputValuePointer("inCrossfadeCurve"),
    };
    // A misspelled or missing input stops the test here; RenderMoving writes through these
    // pointers without checking them.
    for (float* control : controls)
    {
        ASSERT_NE(control, nullptr);
    }
    *delay.GetModulationAmountPointer("inDelay", 0) = -5.0f;
    // The reverb's size is not on its panel; moving it re-lays every line inside the block.
    float& size =
        static_cast<nd4::InputVar&>(reverb.GetDSPBase()->GetInputVar(reverb.GetDSPBase()->GetIOIdByName("inSize")))
            .value;
    // Adding to the vector may allocate, so the list has to be complete before the first guard
    // exists.
    controls.push_back(&size);

    // The violation count is shared and cumulative, so the test compares it with this starting
    // value and does not expect zero.
    const std::size_t before = realtime::AllocationGuard::Violations();
    for (float rate : {44100.0f, 22050.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        rig.state.SetSampleRate(rate, Voltarium::SynthState::BlockLengthForRate(rate)); // may allocate
        // The guard must come after the rate change, which is allowed to allocate, and it ends
        // with the loop pass so the next change is free to do so again.
        realtime::AllocationGuard guard;
        // 3000 blocks take each control through 30 full cycles of 100 steps.
        RenderMoving(rig, controls, 3000);
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
}
