// The "SlewLimiter" and "Portamento" (Glide) modules over nd4::SlewLimiter and nd4::Portamento.

#include "duredod4/modules/slew_limiter.h"
#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/portamento.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/portamento_controls.h"
#include "modules/controls/slew_limiter_controls.h"

namespace VoltariumModules
{

// Declares the panels of two independent modules that smooth a signal over time, each wrapping its
// own processor. Both bind processor members in FillIO, and one registration callback adds both to
// the factory. Only the slew limiter has an older saved format, which it converts before the
// general upgrade in the base class runs.
class SlewLimiter : public Voltarium::ModuleWrapper<nd4::SlewLimiter>
{
public:
    static constexpr std::uint32_t kStateVersion = 2;

    explicit SlewLimiter(Voltarium::SynthState& owner) : ModuleWrapper<nd4::SlewLimiter>(owner) {}

    void FillIO() override
    {
        nd4::SlewLimiter& dsp = GetDSP();
        DeclareAudioInput("In", dsp.inSignal);
        DeclareAudioOutput("Lin", dsp.outLin);
        DeclareAudioOutput("Exp", dsp.outExp);
        DeclareControl(*this, SlewLimiterControls::kTime, dsp.inRate);
        DeclareTwoPositionSwitch("÷100", dsp.inDiv100);
        DeclareLed("÷100", dsp.outDiv100Led);
        DeclareControl(*this, SlewLimiterControls::kSkew, dsp.inUpDown);
        DeclareAudioInput("Reset", dsp.inReset);
        DeclareLed("Reset", dsp.outResetLed);
    }

    /** Up to version 1 the signal and reset inputs were CV inputs; their saved values no longer apply. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        // The test uses the constant itself, so raising kStateVersion would also send version 2
        // records through these erasures.
        if (saved.stateVersion < kStateVersion)
        {
            saved.stateVersion = kStateVersion;
            // Saved values are keyed by the port name "inSignal", not by the panel label "In".
            // Erasing a key that is absent does nothing, so a partial record passes through
            // unharmed.
            saved.cvValues.erase("inSignal");
            saved.cvValues.erase("inReset");
        }
        return Module::UpgradeUserValues(saved);
    }
};

class Portamento : public Voltarium::ModuleWrapper<nd4::Portamento>
{
public:
    explicit Portamento(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Portamento>(owner) {}

    void FillIO() override
    {
        nd4::Portamento& dsp = GetDSP();
        // Signal, Active and Reset are CV ports here, whereas the slew limiter takes its signal
        // and reset as audio inputs.
        DeclareCVInput("In", dsp.inSignal);
        DeclareCVOutput("Out", dsp.outSignal);
        DeclareControl(*this, PortamentoControls::kRate, dsp.inRate);
        DeclareControl(*this, PortamentoControls::kConstProp, dsp.inConstProp);
        DeclareCVInput("Active", dsp.inActive);
        DeclareLed("Active", dsp.outActiveLed);
        DeclareCVInput("Reset", dsp.inReset);
        DeclareLed("Reset", dsp.outResetLed);
    }
};

namespace
{

const Voltarium::ModuleRegistration slewLimiterRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<SlewLimiter>, "SlewLimiter", "Slew Limiter",
                               "Slew Limiter", "Voltarium", {"Signal Processors"}, SlewLimiter::kStateVersion);
    // The second type shares this callback. Its registered name is "Portamento" while the
    // displayed name is "Glide", and its state version stays 1 because the class converts no older
    // records.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Portamento>, "Portamento", "Glide", "Glide", "Voltarium",
                               {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
