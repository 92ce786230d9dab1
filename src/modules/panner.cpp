// The "Panner" module over nd4::Panner: a mono signal placed between two outputs under one of three laws.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/panner.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/panner_controls.h"

namespace VoltariumModules
{

class Panner : public Voltarium::ModuleWrapper<nd4::Panner>
{
public:
    explicit Panner(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}

    void FillIO() override
    {
        nd4::Panner& dsp = GetDSP();
        DeclareControl(*this, PannerControls::kPan, dsp.inPan);
        DeclareSelector("Curve", dsp.inPanCurve, {0.0f, 1.0f, 2.0f});
        DeclareLedArray("Curve", dsp.outPanCurveLed);
        DeclareAudioInput("Audio Mod", dsp.inAudioModulation);
        DeclareAudioInput("In", dsp.inAudio);
        DeclareStereoAudioOutput("Out", dsp.outAudio);
        // The modulation enters at a fifth of its level.
        SetInputValue("inAudioModulation", 1.0f);
        SetupMultiChannel(dsp.outAudio[0], dsp.outAudio[1]);
    }
};

namespace
{

const Voltarium::ModuleRegistration pannerRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Panner>, "Panner", "Panner", "Panner", "Voltarium",
                               {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
