// The "StereoUtil" module over nd4::StereoUtil: swap, mono bass, width, balance and trim of a stereo signal.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/stereo_util.h"

namespace VoltariumModules
{

class StereoUtil : public Voltarium::ModuleWrapper<nd4::StereoUtil>
{
public:
    explicit StereoUtil(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}

    void FillIO() override
    {
        nd4::StereoUtil& dsp = GetDSP();
        DeclareSquareLawKnob("Stereo Width", dsp.inStereoWidth, 0.0f, 10.0f, 2.5f);
        DeclareTwoPositionSwitch("Swap L/R", dsp.inSwap);
        DeclareLed("Swap L/R", dsp.outSwapLed);
        // 1 Hz (off) to 500 Hz.
        DeclareKnob("Bass Mono", dsp.inBassMono, -8.03136f, 0.93442446f, -8.03136f);
        DeclarePanKnob("Balance", dsp.inBalance, -5.0f, 5.0f, 0.0f);
        DeclareKnob("Out Trim", dsp.inOutputTrim, -3.321928f, 3.321928f, 0.0f);
        DeclareLedArray("Left", dsp.outLevelLeftLed);
        DeclareLedArray("Right", dsp.outLevelRightLed);
        DeclareStereoAudioInput("In", dsp.inAudio);
        DeclareStereoAudioOutput("Out", dsp.outAudio);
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
