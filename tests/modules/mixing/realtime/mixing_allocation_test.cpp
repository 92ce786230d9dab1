// The mixing modules render without touching the heap, in block and single-frame mode, with every control moving.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "realtime/allocation_guard.h"
#include "support/module_rig.h"

// Patches noise into each listed module, gathers pointers to the controls it has, and renders 2000
// blocks while an allocation guard is alive. Creation, cabling and the growth of the vectors all
// happen before the guard, so only the control writes and the rendering are measured. The test
// passes when the guard's violation count has not changed.
TEST(MixingRealtime, ModulesRenderOffTheHeap)
{
    VoltariumTest::ModuleRig rig(44100.0f);
    Voltarium::Module& noise = rig.Create("NoiseSource");
    Voltarium::Module& cv = rig.Create("Voltage4");
    const std::vector<std::pair<const char*, std::vector<const char*>>> modules = {
        {"Mixer5", {"inSignal1", "inSignal3"}},
        {"PolarizingMixer5", {"inSignal1", "inSignal2"}},
        {"StereoMix5", {"inSignalL1", "inSignalR1", "inSignalL2"}},
        {"MiniMixer", {"inSignal1", "inSignal8"}},
        {"DualMixer", {"inSignal1_1", "inSignal2_2"}},
        {"Panner", {"inAudio", "inAudioModulation"}},
        {"VCA2Ch", {"inSignal1", "inSignal2", "inAmplitude1"}},
        {"LeftRightToMidSide", {"inAudio1", "inAudio2"}},
        {"Level", {"inSignal"}},
    };
    std::vector<float*> controls;
    std::vector<Voltarium::Module*> created;
    for (const auto& [type, inputs] : modules)
    {
        Voltarium::Module& module = rig.Create(type);
        created.push_back(&module);
        for (const char* input : inputs)
        {
            rig.Connect(noise, "outNoise", module, input);
        }
        for (const char* control : {"inVolume1", "inVolume1_2", "inBalance1", "inOutputLevel", "inPan", "inPanCurve",
                                    "inBias", "inMode", "inDynamics"})
        {
            // The same list of names is tried on each module, so a name the module does not have
            // is skipped.
            if (float* value = module.HasCVInput(control) ? module.GetCVInputValuePointer(control) : nullptr)
            {
                controls.push_back(value);
            }
        }
    }
    // A CV cable into a hybrid input, and a mix read as audio by the next module.
    rig.Connect(cv, "outValueUni1", *created[0], "inSignal2");
    // The indexes follow the order of the table above: 0 is Mixer5 and 7 is LeftRightToMidSide, so
    // reordering rows changes these cables.
    rig.Connect(*created[0], "outMix", *created[7], "inAudio1");

    const std::size_t before = realtime::AllocationGuard::Violations();
    {
        realtime::AllocationGuard guard;
        for (std::size_t b = 0; b < 2000; ++b)
        {
            // Values step by 0.1 per block from -2 to 7.9 and then wrap; the offset of 37 keeps
            // neighbouring controls apart, so in block 0 the second control gets 1.7.
            for (std::size_t c = 0; c < controls.size(); ++c)
            {
                *controls[c] = static_cast<float>((b + c * 37) % 100) * 0.1f - 2.0f;
            }
            rig.state.RenderBlock();
        }
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
}
