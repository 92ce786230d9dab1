// The "LPG" module over nd4::LPG: a two-channel low-pass gate with a ping.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/lpg.h"

namespace VoltariumModules
{

class LPG : public Voltarium::ModuleWrapper<nd4::LPG>
{
public:
    explicit LPG(Voltarium::SynthState& owner) : ModuleWrapper<nd4::LPG>(owner) {}

    void FillIO() override
    {
        nd4::LPG& dsp = GetDSP();
        DeclareCVInput("CV1", dsp.inCV1);
        DeclareKnob("CV1", dsp.inCV1Level, 0.0f, 10.0f);
        DeclareCVInput("CV2", dsp.inCV2);
        DeclareKnob("CV2", dsp.inCV2Level, 0.0f, 10.0f);
        DeclareKnob("Bias", dsp.inBias, 0.0f, 10.0f);
        DeclareCVInput("Ping", dsp.inPingTrig);
        DeclareSquareLawKnob("Ping Lvl", dsp.inPingLevel, 0.0f, 10.0f);
        DeclareButton("Ping", dsp.inManualPingTrig);
        DeclareAudioInput("In1", dsp.inSignal1);
        DeclareAudioInput("In2", dsp.inSignal2);
        DeclareAudioOutput("Out1", dsp.outSignal1);
        DeclareAudioOutput("Out2", dsp.outSignal2);
        DeclareLed("Ping", dsp.outPingLed);
        DeclareLed("CV1", dsp.outCV1Led);
        DeclareLed("CV2", dsp.outCV2Led);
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
