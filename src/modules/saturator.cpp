// The "Saturator2Ch" module over nd4::Saturator<2>: a stereo waveshaper with optional four-times oversampling.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/saturator.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/saturator_controls.h"

namespace VoltariumModules
{

// Connects a two-channel nd4::Saturator to its panel. FillIO binds one shared set of shaping
// controls, a separate input gain for each channel, and the stereo input and output, then sets one
// mode directly on the processor. The shaping and oversampling run inside the processor; the
// registration below makes the module known to the factory.
class Saturator : public Voltarium::ModuleWrapper<nd4::Saturator<2>>
{
public:
    explicit Saturator(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Saturator<2>>(owner) {}

    void FillIO() override
    {
        nd4::Saturator<2>& dsp = GetDSP();
        DeclareSelector("Shape", dsp.inShape, {0.0f, 1.0f, 2.0f});
        // Both gains use the same control description, so the explicit labels are what tell the
        // two knobs apart.
        DeclareControl(*this, SaturatorControls::kInputGain, dsp.inInputGain[0], "In Gain 1");
        DeclareControl(*this, SaturatorControls::kInputGain, dsp.inInputGain[1], "In Gain 2");
        DeclareControl(*this, SaturatorControls::kSaturation, dsp.inSaturationGain);
        DeclareControl(*this, SaturatorControls::kOutGain, dsp.inOutputGain);
        DeclareControl(*this, SaturatorControls::kBias, dsp.inBias);
        DeclareControl(*this, SaturatorControls::kMix, dsp.inMix);
        DeclareTwoPositionSwitch("HQ", dsp.inHighQuality);
        DeclareLed("HQ", dsp.outHighQualityLed);
        DeclareLed("Effect 1", dsp.outEffectLed[0]);
        DeclareLed("Effect 2", dsp.outEffectLed[1]);
        DeclareLedArray("Shape", dsp.outShapeLed);
        DeclareStereoAudioInput("In", dsp.inAudio);
        DeclareStereoAudioOutput("Out", dsp.outAudio);
        // Channel 1 is index 0 and channel 2 is index 1, in the same order for input and output.
        SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        SetupMultiChannel(dsp.outAudio[0], dsp.outAudio[1]);
        // This is a fixed setting with no panel control, so FillIO is its only place here.
        dsp.SetMonoSpread(true);
    }
};

namespace
{

const Voltarium::ModuleRegistration saturatorRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Saturator>, "Saturator2Ch", "Saturator", "Saturator",
                               "Voltarium", {"Shapers"}, 1);
});

} // namespace

} // namespace VoltariumModules
