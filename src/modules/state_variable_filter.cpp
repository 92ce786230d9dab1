// The "SVF2Ch" module over nd4::MultiChannelStateVariableFilter<2>: a stereo resonant state-variable filter with
// low-pass/high-pass blend, self-modulation ("Growl") and a regulated self-oscillation at the top of its Q range.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"

namespace VoltariumModules
{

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
        DeclareKnob("Cutoff", dsp.inCutoff, -4.0f, 6.0f);
        DeclareKnob("Q", dsp.inQ, -3.0f, 7.0f, -0.5f);
        DeclareKnob("LP/HP", dsp.inLPHPMix, 0.0f, 10.0f, 5.0f);
        DeclareKnob("Growl", dsp.inSelfModulation, 0.0f, 10.0f);
        DeclareSquareLawKnob("FM", dsp.inFMAmount, 0.0f, 10.0f, 0.0f);
        DeclareLed("Out Clip", dsp.outFilterClip);

        nd4::StateVariableFilter& left = dsp.channel1;
        nd4::StateVariableFilter& right = dsp.channel2;
        DeclareAudioInput("In 1", left.inAudio);
        DeclareAudioInput("In 2", right.inAudio);
        DeclareAudioInput("FM", dsp.inFM);
        DeclareAudioOutput("LP 1", left.outLowpass);
        DeclareAudioOutput("LP 2", right.outLowpass);
        DeclareAudioOutput("HP 1", left.outHighpass);
        DeclareAudioOutput("HP 2", right.outHighpass);
        DeclareAudioOutput("BP 1", left.outBandpass);
        DeclareAudioOutput("BP 2", right.outBandpass);
        DeclareAudioOutput("Main 1", left.outAudio);
        DeclareAudioOutput("Main 2", right.outAudio);

        // Patches of the single-channel filter connected these ports.
        DeclareRenamedIO("inAudio", "inAudio1");
        DeclareRenamedIO("outLowpass", "outLowpass1");
        DeclareRenamedIO("outHighpass", "outHighpass1");
        DeclareRenamedIO("outBandpass", "outBandpass1");
        DeclareRenamedIO("outAudio", "outAudio1");

        SetupMultiChannel(left.inAudio, right.inAudio);
        SetupMultiChannel(left.outLowpass, right.outLowpass);
        SetupMultiChannel(left.outHighpass, right.outHighpass);
        SetupMultiChannel(left.outBandpass, right.outBandpass);
        SetupMultiChannel(left.outAudio, right.outAudio);
        dsp.copyMonoToSecondChannel = true;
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
            if (level != saved.cvValues.end() && attenuator != saved.attenuators.end())
            {
                if (!level->second.empty())
                {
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

const Voltarium::ModuleRegistration registration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<StateVariableFilter2Ch>, "SVF2Ch",
                               "State Variable Filter", "State Variable Filter", "Voltarium", {"Filters"},
                               StateVariableFilter2Ch::kStateVersion);
});

} // namespace

} // namespace VoltariumModules
