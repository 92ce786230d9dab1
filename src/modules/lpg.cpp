// The "LPG" module over nd4::LPG: a two-channel low-pass gate with a ping.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/lpg.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/lpg_controls.h"

namespace VoltariumModules
{

// Exposes a two-channel low-pass gate as one module. FillIO declares the control inputs with their
// level knobs, the ping and the audio ports, then pairs the ports of channel 1 with those of
// channel 2.
class LPG : public Voltarium::ModuleWrapper<nd4::LPG>
{
public:
    explicit LPG(Voltarium::SynthState& owner) : ModuleWrapper<nd4::LPG>(owner) {}

    void FillIO() override
    {
        nd4::LPG& dsp = GetDSP();
        DeclareCVInput("CV1", dsp.inCV1);
        DeclareControl(*this, LPGControls::kCV1Level, dsp.inCV1Level);
        DeclareCVInput("CV2", dsp.inCV2);
        DeclareControl(*this, LPGControls::kCV2Level, dsp.inCV2Level);
        DeclareControl(*this, LPGControls::kBias, dsp.inBias);
        // A ping can come from this CV input or from the button below; both carry the label "Ping"
        // but are bound to separate DSP inputs.
        DeclareCVInput("Ping", dsp.inPingTrig);
        DeclareControl(*this, LPGControls::kPingLevel, dsp.inPingLevel);
        DeclareButton("Ping", dsp.inManualPingTrig);
        DeclareAudioInput("In1", dsp.inSignal1);
        DeclareAudioInput("In2", dsp.inSignal2);
        DeclareAudioOutput("Out1", dsp.outSignal1);
        DeclareAudioOutput("Out2", dsp.outSignal2);
        DeclareLed("Ping", dsp.outPingLed);
        DeclareLed("CV1", dsp.outCV1Led);
        DeclareLed("CV2", dsp.outCV2Led);
        // The pairs follow the declarations of the ports they join. The level knobs and the ping
        // are left unpaired.
        SetupMultiChannel(dsp.inSignal1, dsp.inSignal2);
        SetupMultiChannel(dsp.inCV1, dsp.inCV2);
        SetupMultiChannel(dsp.outSignal1, dsp.outSignal2);
    }
};

namespace
{

const Voltarium::ModuleRegistration lpgRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<LPG>, "LPG", "LPG", "LPG", "Voltarium", {"VCAs"}, 1);
});

} // namespace

} // namespace VoltariumModules
