// The "Crusher2Ch" module over nd4::Crusher<2>: stereo sample-rate and bit-depth reduction.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/crusher.h"

namespace VoltariumModules
{

class Crusher : public Voltarium::ModuleWrapper<nd4::Crusher<2>>
{
public:
    explicit Crusher(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Crusher<2>>(owner) {}

    void FillIO() override
    {
        nd4::Crusher<2>& dsp = GetDSP();
        DeclareKnob("Rate", dsp.inDownsamplingRate, -2.3875036f, 7.397131f); // 50 Hz .. 44100 Hz
        DeclareKnob("Bits", dsp.inBitcrush, 0.0f, 10.0f);
        DeclareKnob("Bias", dsp.inCrushBias, -5.0f, 5.0f, 0.0f);
        DeclareKnob("Mix", dsp.inMix, 0.0f, 10.0f);
        DeclareTwoPositionSwitch("AC", dsp.inACCoupling);
        DeclareLed("AC", dsp.outACCouplingLed);
        DeclareLedArray("Over", dsp.outInputClipLed);
        DeclareSquareLawKnob("Out", dsp.inOutputGain, 0.0f, 20.0f, 5.0f);
        DeclareStereoAudioInput("In", dsp.inAudio);
        DeclareStereoAudioOutput("Out", dsp.outAudio);
        SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        SetupMultiChannel(dsp.outAudio[0], dsp.outAudio[1]);
        dsp.SetMonoCopy(true);
    }
};

namespace
{

const Voltarium::ModuleRegistration crusherRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Crusher>, "Crusher2Ch", "Crusher", "Crusher", "Voltarium",
                               {"Shapers"}, 1);
});

} // namespace

} // namespace VoltariumModules
