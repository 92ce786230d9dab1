// The micro filters, the equalizer, the splitter and the stereo utility render without touching the heap, at
// every rate and with every control and the FM moving.

#include <gtest/gtest.h>

#include <vector>

#include "realtime/allocation_guard.h"
#include "support/module_rig.h"

// One rig holds all the modules, fed by two noise sources, and pointers to their control values
// are gathered before anything is measured. Each rate then renders 2000 blocks, about one second,
// under a guard, and the violation count must end where it began.
TEST(SmallFiltersRealtime, EveryFilterRendersOffTheHeap)
{
    VoltariumTest::ModuleRig rig(44100.0f);
    Voltarium::Module& noise = rig.Create("NoiseSource");
    Voltarium::Module& modulation = rig.Create("NoiseSource");
    std::vector<float*> controls;
    // A failed ASSERT_NE leaves only this lambda, so the test goes on with the controls gathered
    // so far.
    const auto add = [&](const char* type, std::vector<const char*> inputs, bool fm) {
        Voltarium::Module& module = rig.Create(type);
        rig.Connect(noise, "outNoise", module, "inAudio1");
        if (fm)
        {
            rig.Connect(modulation, "outNoise", module, "inFM");
        }
        for (const char* input : inputs)
        {
            float* value = module.GetCVInputValuePointer(input);
            ASSERT_NE(value, nullptr) << type << " " << input;
            controls.push_back(value);
        }
    };
    for (const char* type : {"MicroLP2Ch", "MicroHP2Ch", "MicroBP2Ch", "MicroNotch2Ch", "MicroAP2Ch"})
    {
        add(type, {"inCutoff", "inQ", "inOutputTrim", "inSlope"}, true);
    }
    add("EqFilter2Ch", {"inCutoff", "inQ", "inGain", "inOutputGain", "inFilterType"}, true);
    add("ThreeBandSplitter2Ch", {"inLowMidFreq", "inMidHighFreq"}, false);
    add("StereoUtil", {"inStereoWidth", "inSwap", "inBassMono", "inBalance", "inOutputTrim"}, false);

    const std::size_t before = realtime::AllocationGuard::Violations();
    for (float rate : {44100.0f, 22050.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        rig.state.SetSampleRate(rate, Voltarium::SynthState::BlockLengthForRate(rate)); // may allocate
        // The guard lives until the end of this pass, so the next rate change again runs outside
        // it.
        realtime::AllocationGuard guard;
        for (std::size_t block = 0; block < 2000; ++block)
        {
            // Each control climbs by 0.1 V per block from -3 V to 6.9 V and then jumps back. The
            // offset of 37 steps keeps neighbours apart: at block 70, control 0 is at 4 V and
            // control 1 at -2.3 V.
            for (std::size_t c = 0; c < controls.size(); ++c)
            {
                *controls[c] = static_cast<float>((block + c * 37) % 100) * 0.1f - 3.0f;
            }
            rig.state.RenderBlock();
        }
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
}
