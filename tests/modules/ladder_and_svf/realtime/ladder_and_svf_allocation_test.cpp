// The stereo filters render off the heap, also after a rate change and with every control moving.

#include <gtest/gtest.h>

#include <vector>

#include "realtime/allocation_guard.h"
#include "support/module_rig.h"

// Noise drives the ladder filter, whose outputs feed the state-variable filter, while the same
// noise modulates both. For each sample rate the rig is reconfigured first, then 2000 blocks are
// rendered under a guard with fresh control values before each one. The test passes if the
// violation count ends where it started.
TEST(LadderAndSvfRealtime, BothFiltersRenderOffTheHeap)
{
    VoltariumTest::ModuleRig rig(44100.0f);
    Voltarium::Module& noise = rig.Create("NoiseSource");
    Voltarium::Module& ladder = rig.Create("LadderFilter2Ch");
    Voltarium::Module& svf = rig.Create("SVF2Ch");
    rig.Connect(noise, "outNoise", ladder, "inAudio1");
    rig.Connect(noise, "outNoise", ladder, "inFM");
    rig.Connect(ladder, "outFilter12_1", svf, "inAudio1");
    rig.Connect(ladder, "outAudio2", svf, "inAudio2");
    rig.Connect(noise, "outNoise", svf, "inFM");

    std::vector<float*> controls;
    for (const char* name : {"inCutoff", "inEmphasis", "inDrive", "inSlope", "inFMAmount", "inOutputGain"})
        controls.push_back(ladder.GetCVInputValuePointer(name));
    for (const char* name : {"inCutoff", "inQ", "inLPHPMix", "inSelfModulation", "inFMAmount"})
        controls.push_back(svf.GetCVInputValuePointer(name));
    // The render loop writes through these pointers unchecked, so an unknown input name must stop
    // the test here.
    for (float* control : controls)
        ASSERT_NE(control, nullptr);

    const std::size_t before = realtime::AllocationGuard::Violations();
    for (float rate : {44100.0f, 22050.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        rig.state.SetSampleRate(rate, Voltarium::SynthState::BlockLengthForRate(rate)); // may allocate
        // Constructed after the rate change and destroyed at the end of each pass, so
        // reconfiguring stays outside its scope.
        realtime::AllocationGuard guard;
        for (std::size_t b = 0; b < 2000; ++b)
        {
            // Sweeps -2.0 to 7.9 in 0.1 steps, then wraps; the offset of 37 keeps controls apart:
            // in block 0 the second gets 1.7, the first -2.0.
            for (std::size_t c = 0; c < controls.size(); ++c)
                *controls[c] = static_cast<float>((b + c * 37) % 100) * 0.1f - 2.0f;
            rig.state.RenderBlock();
        }
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
}
