// The mixer modules: "Mix 5", "Polarizing Mix 5", "Stereo Mix 5", "Mix 8" and "Dual Mix".

#include <string>

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/mixer.h"
#include "duredod4/modules/stereo_mixer.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/mixer_controls.h"
#include "modules/controls/polarizing_mixer_controls.h"
#include "modules/controls/stereo_mixer_controls.h"

namespace VoltariumModules
{

/** "Mix 5" (unipolar volumes) and "Polarizing Mix 5" (volumes that invert, with an output per channel). */
template <bool Bipolar, bool ChannelOutputs>
class Mixer5 : public Voltarium::ModuleWrapper<nd4::Mixer<5, Bipolar, ChannelOutputs>>
{
public:
    using Base = Voltarium::ModuleWrapper<nd4::Mixer<5, Bipolar, ChannelOutputs>>;

    explicit Mixer5(Voltarium::SynthState& owner) : Base(owner) {}
    ~Mixer5() override = default;

    // Each channel's volume, input and optional output are declared together, followed by the
    // level and the mix. Pairing comes last, once the ports it joins have been declared.
    void FillIO() override
    {
        nd4::Mixer<5, Bipolar, ChannelOutputs>& dsp = this->GetDSP();
        for (std::size_t i = 0; i < 5; ++i)
        {
            // Labels count from 1: index 0 gives "Vol1" and "In1".
            const std::string number = std::to_string(i + 1);
            // The choice falls at compile time, so each instantiation contains just one of the two
            // volume definitions.
            if constexpr (Bipolar)
            {
                DeclareControl(*this, PolarizingMixerControls::kVolume, dsp.inVolume[i], "Vol" + number);
            }
            else
            {
                DeclareControl(*this, MixerControls::kVolume, dsp.inVolume[i], "Vol" + number);
            }
            this->DeclareAudioInput("In" + number, dsp.inSignal[i]);
            // Without channel outputs this branch is discarded and never instantiated, so the DSP
            // class then need not have an outSignal member at all.
            if constexpr (ChannelOutputs)
            {
                this->DeclareAudioOutput("Out" + number, dsp.outSignal[i]);
            }
        }
        // Both variants take the level definition from MixerControls, even the polarizing one,
        // whose volumes have their own.
        DeclareControl(*this, MixerControls::kLevel, dsp.inOutputLevel);
        this->DeclareAudioOutput("Mix", dsp.outMix);
        // Neighbours are linked in a chain, 1-2, 2-3, 3-4 and 4-5, so a multi-channel signal can
        // begin at any input but the last. The condition i + 1 < 5 stops at i = 3, which keeps the
        // index i + 1 inside the array.
        for (std::size_t i = 0; i + 1 < 5; ++i)
        {
            this->SetupMultiChannel(dsp.inSignal[i], dsp.inSignal[i + 1]);
        }
        if constexpr (ChannelOutputs)
        {
            for (std::size_t i = 0; i + 1 < 5; ++i)
            {
                this->SetupMultiChannel(dsp.outSignal[i], dsp.outSignal[i + 1]);
            }
        }
    }
};

/** "Mix 8": eight channels, no level control (the level stays at gain 1). */
class MiniMixer : public Voltarium::ModuleWrapper<nd4::Mixer<8, false, false>>
{
public:
    explicit MiniMixer(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}
    ~MiniMixer() override = default;

    // Works like Mixer5 but declares neither a level knob nor channel outputs, and uses the same
    // volume definition as "Mix 5".
    void FillIO() override
    {
        nd4::Mixer<8, false, false>& dsp = GetDSP();
        for (std::size_t i = 0; i < 8; ++i)
        {
            const std::string number = std::to_string(i + 1);
            DeclareControl(*this, MixerControls::kVolume, dsp.inVolume[i], "Vol" + number);
            DeclareAudioInput("In" + number, dsp.inSignal[i]);
        }
        DeclareAudioOutput("Mix", dsp.outMix);
        // The same chain as in Mixer5, here with seven links from 1-2 to 7-8.
        for (std::size_t i = 0; i + 1 < 8; ++i)
        {
            SetupMultiChannel(dsp.inSignal[i], dsp.inSignal[i + 1]);
        }
    }
};

/** "Dual Mix": two three-channel mixers whose inputs and outputs pair up as stereo channels. */
class DualMixer : public Voltarium::ModuleWrapper<nd4::MultiMixer<2, 3>>
{
public:
    explicit DualMixer(Voltarium::SynthState& owner) : ModuleWrapper(owner) {}
    ~DualMixer() override = default;

    // Runs through the two sub-mixers in turn. Ports are paired across the sub-mixers, channel by
    // channel, not between neighbours within one.
    void FillIO() override
    {
        nd4::MultiMixer<2, 3>& dsp = GetDSP();
        for (std::size_t m = 0; m < 2; ++m)
        {
            // The suffix keeps the labels of the two mixers apart: "Vol3_2" is channel 3 of the
            // second mixer.
            const std::string suffix = "_" + std::to_string(m + 1);
            // Taken by reference, so the declarations bind the ports of the sub-mixer inside the
            // DSP object and not those of a copy.
            nd4::Mixer<3, false, false>& mixer = dsp.SubMixerAt(m);
            for (std::size_t i = 0; i < 3; ++i)
            {
                const std::string number = std::to_string(i + 1);
                DeclareControl(*this, MixerControls::kVolume, mixer.inVolume[i], "Vol" + number + suffix);
                DeclareAudioInput("In" + number + suffix, mixer.inSignal[i]);
                // Pairing waits for the second pass because a pair needs a port from each
                // sub-mixer, and those of the second are declared only now.
                if (m == 1)
                {
                    // The ports are given by name, built from the channel number and the sub-mixer
                    // number: the first link joins "inSignal1_1" to "inSignal1_2".
                    SetupMultiChannel("inSignal" + number + "_1", "inSignal" + number + "_2");
                }
            }
            DeclareAudioOutput("Mix" + suffix, mixer.outMix);
            if (m == 1)
            {
                // The mix outputs follow the same rule: "outMix_2" has just been declared, so both
                // ends of the pair exist.
                SetupMultiChannel("outMix_1", "outMix_2");
            }
        }
    }
};

/** "Stereo Mix 5": five stereo channels with volume and balance. */
template <bool Bipolar, bool ChannelOutputs, bool Balance>
class Mixer5_2Ch : public Voltarium::ModuleWrapper<nd4::StereoMixer<5, Bipolar, ChannelOutputs, Balance>>
{
public:
    using Base = Voltarium::ModuleWrapper<nd4::StereoMixer<5, Bipolar, ChannelOutputs, Balance>>;

    explicit Mixer5_2Ch(Voltarium::SynthState& owner) : Base(owner) {}
    ~Mixer5_2Ch() override = default;

    // Declares its items in groups, all volumes, then balances, left inputs and right inputs,
    // where Mixer5 goes channel by channel. Merging the loops would change the order of
    // declaration.
    void FillIO() override
    {
        nd4::StereoMixer<5, Bipolar, ChannelOutputs, Balance>& dsp = this->GetDSP();
        for (std::size_t i = 0; i < 5; ++i)
        {
            DeclareControl(*this, StereoMixerControls::kVolume, dsp.inVolume[i], "Vol " + std::to_string(i + 1));
        }
        for (std::size_t i = 0; i < 5; ++i)
        {
            // Instantiating this needs a DSP class with inBalance; the registered "Stereo Mix 5"
            // passes true for Balance.
            DeclareControl(*this, StereoMixerControls::kBalance, dsp.inBalance[i], "Bal " + std::to_string(i + 1));
        }
        for (std::size_t i = 0; i < 5; ++i)
        {
            this->DeclareAudioInput("In L " + std::to_string(i + 1), dsp.inSignalL[i]);
        }
        for (std::size_t i = 0; i < 5; ++i)
        {
            this->DeclareAudioInput("In R " + std::to_string(i + 1), dsp.inSignalR[i]);
        }
        DeclareControl(*this, MixerControls::kLevel, dsp.inOutputLevel);
        this->DeclareAudioOutput("Mix 1", dsp.outMixL);
        this->DeclareAudioOutput("Mix 2", dsp.outMixR);
        for (std::size_t i = 0; i < 5; ++i)
        {
            // Left is paired with right of the same channel, with no link from one channel to the
            // next, unlike the chain in Mixer5.
            this->SetupMultiChannel(dsp.inSignalL[i], dsp.inSignalR[i]);
        }
        this->SetupMultiChannel(dsp.outMixL, dsp.outMixR);
    }
};

namespace
{

const Voltarium::ModuleRegistration mixersRegistration([](Voltarium::ModuleFactory& factory) {
    // The template arguments select the variant: false, false gives unipolar volumes and a mix
    // output alone; true, true below gives inverting volumes and an output per channel.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Mixer5<false, false>>, "Mixer5", "Mix 5", "Mix 5",
                               "Voltarium", {"Mixers"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Mixer5<true, true>>, "PolarizingMixer5",
                               "Polarizing Mix 5", "Polarizing Mix 5", "Voltarium", {"Mixers"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Mixer5_2Ch<false, false, true>>, "StereoMix5",
                               "Stereo Mix 5", "Stereo Mix 5", "Voltarium", {"Mixers"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MiniMixer>, "MiniMixer", "Mix 8", "Mix 8", "Voltarium",
                               {"Mixers"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<DualMixer>, "DualMixer", "Dual Mix", "Dual Mix",
                               "Voltarium", {"Mixers"}, 1);
});

} // namespace

} // namespace VoltariumModules
