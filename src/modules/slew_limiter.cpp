// The "SlewLimiter" and "Portamento" (Glide) modules over nd4::SlewLimiter and nd4::Portamento.

#include "duredod4/modules/slew_limiter.h"
#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/portamento.h"

namespace VoltariumModules
{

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
        DeclareKnob("Time", dsp.inRate, -7.0f, 3.0f); // 7.8 ms..8 s
        DeclareTwoPositionSwitch("÷100", dsp.inDiv100);
        DeclareLed("÷100", dsp.outDiv100Led);
        DeclareKnob("Skew", dsp.inUpDown, -5.0f, 5.0f, 0.0f);
        DeclareAudioInput("Reset", dsp.inReset);
        DeclareLed("Reset", dsp.outResetLed);
    }

    /** Up to version 1 the signal and reset inputs were CV inputs; their saved values no longer apply. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        if (saved.stateVersion < kStateVersion)
        {
            saved.stateVersion = kStateVersion;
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
        DeclareCVInput("In", dsp.inSignal);
        DeclareCVOutput("Out", dsp.outSignal);
        DeclareKnob("Rate", dsp.inRate, -7.643856f, 0.0f); // 5 ms..1 s
        DeclareKnob("CstProp", dsp.inConstProp, -5.0f, 5.0f, 0.0f);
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
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Portamento>, "Portamento", "Glide", "Glide", "Voltarium",
                               {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
