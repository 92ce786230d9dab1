// The "StereoUtil" module over nd4::StereoUtil: swap, mono bass, width, balance and trim of a stereo signal.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/stereo_util.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/stereo_util_controls.h"

namespace VoltariumModules
{

// Gives the nd4::StereoUtil processor its panel: knobs for the stereo image and level, a swap
// switch with its LED, two level meters and one stereo input and output. FillIO only binds
// processor members, and the processing stays in the wrapped class. The module saves under version
// 1 and has no upgrade step.
class StereoUtil : public Voltarium::ModuleWrapper<nd4::StereoUtil>
{
public:
    explicit StereoUtil(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}

    void FillIO() override
    {
        nd4::StereoUtil& dsp = GetDSP();
        DeclareControl(*this, StereoUtilControls::kWidth, dsp.inStereoWidth);
        DeclareTwoPositionSwitch("Swap L/R", dsp.inSwap);
        DeclareLed("Swap L/R", dsp.outSwapLed);
        // 1 Hz (off) to 500 Hz.
        DeclareControl(*this, StereoUtilControls::kBassMono, dsp.inBassMono);
        DeclareControl(*this, StereoUtilControls::kBalance, dsp.inBalance);
        DeclareControl(*this, StereoUtilControls::kOutTrim, dsp.inOutputTrim);
        // Each meter is bound as a whole LED array under one label, so no labels are needed for
        // its steps.
        DeclareLedArray("Left", dsp.outLevelLeftLed);
        DeclareLedArray("Right", dsp.outLevelRightLed);
        DeclareStereoAudioInput("In", dsp.inAudio);
        DeclareStereoAudioOutput("Out", dsp.outAudio);
        // The stereo declarations take whole arrays, while these calls name the two elements,
        // first channel first.
        SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        SetupMultiChannel(dsp.outAudio[0], dsp.outAudio[1]);
    }
};

namespace
{

const Voltarium::ModuleRegistration stereoUtilRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<StereoUtil>, "StereoUtil", "Stereo Util", "Stereo Util",
                               "Voltarium", {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
