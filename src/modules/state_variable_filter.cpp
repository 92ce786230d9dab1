// The "SVF2Ch" module over nd4::MultiChannelStateVariableFilter<2>: a stereo resonant state-variable filter with
// low-pass/high-pass blend, self-modulation ("Growl") and a regulated self-oscillation at the top of its Q range.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/state_variable_filter_controls.h"
#include "modules/two_channel_filter_ports.h"

namespace VoltariumModules
{

// Builds the panel of a two-channel filter and converts its older saved records. FillIO binds the
// shared controls itself, then leaves the ports of each channel to DeclareChannelPorts, which
// works from a table of outputs. When an older record is loaded, UpgradeUserValues turns the
// former input level into an attenuator before the base class continues.
class StateVariableFilter2Ch : public Voltarium::ModuleWrapper<nd4::MultiChannelStateVariableFilter<2>>
{
public:
    static constexpr std::uint32_t kStateVersion = 2;

    explicit StateVariableFilter2Ch(Voltarium::SynthState& owner)
        : ModuleWrapper<nd4::MultiChannelStateVariableFilter<2>>(owner)
    {}

    void FillIO() override
    {
        nd4::MultiChannelStateVariableFilter<2>& dsp = GetDSP();
        DeclareControl(*this, StateVariableFilterControls::kCutoff, dsp.inCutoff);
        DeclareControl(*this, StateVariableFilterControls::kQ, dsp.inQ);
        DeclareControl(*this, StateVariableFilterControls::kLPHPMix, dsp.inLPHPMix);
        DeclareControl(*this, StateVariableFilterControls::kGrowl, dsp.inSelfModulation);
        DeclareControl(*this, StateVariableFilterControls::kFM, dsp.inFMAmount);
        DeclareLed("Out Clip", dsp.outFilterClip);

        using Output = ChannelOutput<nd4::StateVariableFilter>;
        // Each row holds a label, a pointer to the mono filter's output member and that output's
        // old name. The helper deduces the row count from the array, so a new row needs no other
        // change here.
        static constexpr Output outputs[] = {
            {"LP", &nd4::StateVariableFilter::outLowpass, "outLowpass"},
            {"HP", &nd4::StateVariableFilter::outHighpass, "outHighpass"},
            {"BP", &nd4::StateVariableFilter::outBandpass, "outBandpass"},
            {"Main", &nd4::StateVariableFilter::outAudio, "outAudio"},
        };
        // With a space as separator, the first row gives "LP 1" and "LP 2", and the old name
        // "outLowpass" is redirected to "outLowpass1". The FM address is not null, so the shared
        // "FM" input is declared too.
        DeclareChannelPorts(*this, dsp, " ", &dsp.inFM, outputs);
    }

    /** Up to version 1 the input level was a CV input of 0..10; it is now the input's attenuator, where 5 is
        unity. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        if (saved.stateVersion <= 1)
        {
            saved.stateVersion = kStateVersion;
            const auto level = saved.cvValues.find("inAudioInAttenuator");
            const auto attenuator = saved.attenuators.find("inAudio");
            // Both entries must exist; otherwise the level stays in the record and no attenuator
            // is created.
            if (level != saved.cvValues.end() && attenuator != saved.attenuators.end())
            {
                // An empty value list leaves the attenuator as saved, yet the old level entry is
                // still removed.
                if (!level->second.empty())
                {
                    // The factor maps 0..10 onto 0..5: a level of 10 becomes 5, which is unity,
                    // and a level of 4 becomes 2.
                    attenuator->second = 0.5f * level->second.front();
                }
                saved.cvValues.erase(level);
            }
        }
        return Module::UpgradeUserValues(saved);
    }
};

namespace
{

const Voltarium::ModuleRegistration stateVariableFilterRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<StateVariableFilter2Ch>, "SVF2Ch",
                               "State Variable Filter", "State Variable Filter", "Voltarium", {"Filters"},
                               StateVariableFilter2Ch::kStateVersion);
});

} // namespace

} // namespace VoltariumModules
