// The delay, saturator, crusher, Vorrel filter and low-pass gate render without touching the heap: lines and work
// buffers are sized when the rate is set, and moving every control allocates nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "modules/effects/effects_rig.h"
#include "realtime/allocation_guard.h"

using namespace EffectsTest;

// Renders a patch of five effects behind the host input while their controls move, and checks that
// no block allocates memory. The delay feeds the saturator, the saturator feeds the crusher, and
// the crusher returns to the delay's feedback input, so the patch contains a loop; the crusher's
// second channel goes on through the filter to the gate. Control pointers are gathered first, then
// each rate is set outside the guard and 4000 blocks are rendered inside it.
TEST(FxModulesRealtime, EveryControlMovingAfterRateChangesStaysOffTheHeap)
{
    Rig rig(44100.0f);
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    Voltarium::Module& input = rig.Create("StereoAudioIn");
    Voltarium::Module& delay = rig.Create("Delay2Ch");
    Voltarium::Module& saturator = rig.Create("Saturator2Ch");
    Voltarium::Module& crusher = rig.Create("Crusher2Ch");
    Voltarium::Module& vorrel = rig.Create("VorrelFilter2Ch");
    Voltarium::Module& gate = rig.Create("LPG");
    rig.Connect(host, "outAudioLeft", input, "inAudioLeft");
    rig.Connect(host, "outAudioRight", input, "inAudioRight");
    rig.Connect(input, "outAudioLeft", delay, "inSignal1");
    rig.Connect(input, "outAudioRight", delay, "inSignal2");
    rig.Connect(crusher, "outAudio1", delay, "inFeedbackSignal1");
    rig.Connect(delay, "outDelayedSignal1", saturator, "inAudio1");
    rig.Connect(saturator, "outAudio1", crusher, "inAudio1");
    rig.Connect(input, "outAudioRight", crusher, "inAudio2");
    rig.Connect(crusher, "outAudio2", vorrel, "inAudio1");
    rig.Connect(vorrel, "outAudio1", gate, "inSignal1");

    // Each entry pairs a module with an input name, so that a failed lookup can report which input
    // is missing.
    const std::vector<std::pair<Voltarium::Module*, const char*>> inputs = {
        {&delay, "inDelayTime"},
        {&delay, "inFeedbackAmount"},
        {&delay, "inLowPassCutoff"},
        {&delay, "inHighPassCutoff"},
        {&delay, "inClearJack"},
        {&delay, "inClearSwitch"},
        {&saturator, "inShape"},
        {&saturator, "inBias"},
        {&saturator, "inSaturationGain"},
        {&saturator, "inInputGain1"},
        {&saturator, "inInputGain2"},
        {&saturator, "inOutputGain"},
        {&saturator, "inHighQuality"},
        {&saturator, "inMix"},
        {&crusher, "inDownsamplingRate"},
        {&crusher, "inCrushBias"},
        {&crusher, "inBitcrush"},
        {&crusher, "inACCoupling"},
        {&crusher, "inMix"},
        {&crusher, "inOutputGain"},
        {&vorrel, "inCutoff"},
        {&vorrel, "inQ"},
        {&vorrel, "inResonator"},
        {&vorrel, "inOutputGain"},
        {&vorrel, "inModularPitch"},
        {&gate, "inPingTrig"},
        {&gate, "inPingLevel"},
        {&gate, "inManualPingTrig"},
        {&gate, "inCV1"},
        {&gate, "inCV2"},
        {&gate, "inCV1Level"},
        {&gate, "inCV2Level"},
        {&gate, "inBias"},
    };
    std::vector<float*> controls;
    for (const auto& [module, name] : inputs)
    {
        float* value = module->GetCVInputValuePointer(name);
        // The check belongs here because the render loop writes through the pointers unchecked.
        ASSERT_NE(value, nullptr) << name;
        controls.push_back(value);
    }

    // Stack buffers of full capacity fit the block length at each rate and keep the test's own
    // code off the heap while the guard is active.
    float left[nd4::kAudioBufferSize];
    float right[nd4::kAudioBufferSize];
    float* hostBuffers[2] = {left, right};
    const std::size_t before = realtime::AllocationGuard::Violations();
    // The rates go down, up and down again, so buffers must suit the current rate whether it
    // follows a lower or a higher one.
    for (float rate : {22050.0f, 96000.0f, 44100.0f})
    {
        SCOPED_TRACE(rate);
        rig.state.SetSampleRate(rate, Voltarium::SynthState::BlockLengthForRate(rate)); // may allocate
        realtime::AllocationGuard guard;
        // Read after the rate change, since the block length depends on the rate.
        const std::size_t n = rig.BlockLength();
        for (std::size_t b = 0; b < 4000; ++b)
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                // A host peak of 20 becomes 500 after the host module's factor of 25, far above
                // full scale, so the effects are also run on overloaded input.
                left[i] = 20.0f * std::sin(0.03f * static_cast<float>(b * n + i));
                right[i] = -left[i];
            }
            // The step of 37 shares no factor with 100, so no two of these controls hold the same
            // value within a block.
            for (std::size_t c = 0; c < controls.size(); ++c)
            {
                *controls[c] = static_cast<float>((b + c * 37) % 100) * 0.1f;
            }
            // Needed before each block, or the patch would render silence from the second one on.
            rig.state.SetInputBuffers(hostBuffers, 2);
            rig.state.RenderBlock();
        }
    }
    // One comparison covers all three rates, as the count only has to match the value taken before
    // the first guard.
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
}
