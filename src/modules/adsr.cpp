// The "ADSR" module over nd4::ADSR.

#include "duredod4/modules/adsr.h"
#include "core/module.h"
#include "core/module_registration.h"

namespace VoltariumModules
{

/** Attack and decay/release knobs span 2^-8 s to 8 s and 2^-6 s to 32 s; their reset values are the port
    defaults. */
class ADSR : public Voltarium::ModuleWrapper<nd4::ADSR>
{
public:
    explicit ADSR(Voltarium::SynthState& owner) : ModuleWrapper<nd4::ADSR>(owner) {}

    void FillIO() override
    {
        nd4::ADSR& dsp = GetDSP();
        DeclareCVInput("Gate", dsp.inGate);
        DeclareButton("Gate", dsp.inManualGate);
        DeclareCVInput("Trig", dsp.inTrig);
        DeclareCVInput("Reset", dsp.inReset);
        DeclareCVInput("Vel", dsp.inDynamics);
        DeclareKnob("Attack", dsp.inAttack, -8.0f, 3.0f);
        DeclareKnob("Decay", dsp.inDecay, -6.0f, 5.0f);
        DeclareKnob("Sustain", dsp.inSustain, 0.0f, 10.0f);
        DeclareKnob("Release", dsp.inRelease, -6.0f, 5.0f);
        DeclareKnob("Lin/Exp", dsp.inLinExp, -5.0f, 5.0f);
        DeclareCVOutput("Env", dsp.outEnvelope);
        DeclareLed("Env", dsp.outEnvelopeLed);
        DeclareCVOutput("InvEnv", dsp.outEnvelopeInv);
        DeclareLed("InvEnv", dsp.outEnvelopeInvLed);
        DeclareCVOutput("EOA", dsp.outEndOfAttack);
        DeclareLed("EOA", dsp.outEndOfAttackLed);
        DeclareCVOutput("EOD", dsp.outEndOfDecay);
        DeclareLed("EOD", dsp.outEndOfDecayLed);
        DeclareCVOutput("EOR", dsp.outEndOfRelease);
        DeclareLed("EOR", dsp.outEndOfReleaseLed);
    }
};

namespace
{

const Voltarium::ModuleRegistration adsrRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<ADSR>, "ADSR", "ADSR", "ADSR", "Voltarium",
                               {"CV Generators"}, 1);
});

} // namespace

} // namespace VoltariumModules
