// The "ADSR" module over nd4::ADSR.

#include "duredod4/modules/adsr.h"
#include "core/module.h"
#include "core/module_registration.h"
#include "modules/controls/adsr_controls.h"
#include "modules/controls/declare_knob.h"

namespace VoltariumModules
{

/** Attack and decay/release knobs span 2^-8 s to 8 s and 2^-6 s to 32 s; their reset values are the port
    defaults. */
class ADSR : public Voltarium::ModuleWrapper<nd4::ADSR>
{
public:
    explicit ADSR(Voltarium::SynthState& owner) : ModuleWrapper<nd4::ADSR>(owner) {}

    // Ties each panel label to a member of the wrapped DSP object. Labels repeat across kinds:
    // "Gate" names both a CV input and a button, so a label identifies a control only together
    // with its kind.
    void FillIO() override
    {
        nd4::ADSR& dsp = GetDSP();
        DeclareCVInput("Gate", dsp.inGate);
        DeclareButton("Gate", dsp.inManualGate);
        DeclareCVInput("Trig", dsp.inTrig);
        DeclareCVInput("Reset", dsp.inReset);
        DeclareCVInput("Vel", dsp.inDynamics);
        // The knob descriptions come from ADSRControls, so this call only picks the DSP input that
        // each one drives.
        DeclareControl(*this, ADSRControls::kAttack, dsp.inAttack);
        DeclareControl(*this, ADSRControls::kDecay, dsp.inDecay);
        DeclareControl(*this, ADSRControls::kSustain, dsp.inSustain);
        DeclareControl(*this, ADSRControls::kRelease, dsp.inRelease);
        DeclareControl(*this, ADSRControls::kLinExp, dsp.inLinExp);
        // Each output is followed by an LED of the same label; keep the two together when adding
        // one.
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

// A namespace-scope object, so its constructor receives the lambda during static initialisation.
// Nothing else here refers to it, and the module type is registered once the lambda is run with a
// factory.
const Voltarium::ModuleRegistration adsrRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<ADSR>, "ADSR", "ADSR", "ADSR", "Voltarium",
                               {"CV Generators"}, 1);
});

} // namespace

} // namespace VoltariumModules
