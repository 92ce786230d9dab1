// The "Quantizer" module over nd4::Quantizer.

#include <string>

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/quantizer.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/quantizer_controls.h"

namespace VoltariumModules
{

class Quantizer : public Voltarium::ModuleWrapper<nd4::Quantizer>
{
public:
    static constexpr std::uint32_t kStateVersion = 2;

    explicit Quantizer(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Quantizer>(owner) {}

    void FillIO() override
    {
        nd4::Quantizer& dsp = GetDSP();
        DeclareAudioInput("In", dsp.inSignal);
        DeclareAudioOutput("Out", dsp.outQuantized);
        DeclareControl(*this, QuantizerControls::kFine, dsp.inFineTune);
        for (std::size_t n = 0; n < nd4::Quantizer::kNotes; ++n)
        {
            const std::string number = std::to_string(n + 1);
            DeclareTwoPositionSwitch("inActive" + number, dsp.inActive[n]);
            DeclareLed("outActiveLed" + number, dsp.outActiveLed[n]);
            DeclareLed("outPlayLed" + number, dsp.outPlayLed[n]);
        }
    }

    /** Up to version 1 the signal input was a CV input: its value goes, and it becomes an audio input at unity
        gain unless the record already holds its attenuator. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        if (saved.stateVersion < kStateVersion)
        {
            saved.stateVersion = kStateVersion;
            saved.cvValues.erase("inSignal");
            saved.attenuators.try_emplace("inSignal", kUnityAttenuator);
        }
        return Module::UpgradeUserValues(saved);
    }

private:
    static constexpr float kUnityAttenuator = 5.0f;
};

namespace
{

const Voltarium::ModuleRegistration quantizerRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Quantizer>, "Quantizer", "Quantizer", "Quantizer",
                               "Voltarium", {"Signal Processors"}, Quantizer::kStateVersion);
});

} // namespace

} // namespace VoltariumModules
