// The "LadderFilter2Ch" module over nd4::MultiChannelLadderFilter<2>: a stereo four-pole low-pass with drive,
// resonance up to self-oscillation, a variable slope and the four stage outputs.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_ladder_filter.h"

namespace VoltariumModules
{

class LadderFilter2Ch : public Voltarium::ModuleWrapper<nd4::MultiChannelLadderFilter<2>>
{
public:
    /** One knob unit of drive is 2 dB. */
    static constexpr float kDriveOctavesPerVolt = 0.3321928f;

    explicit LadderFilter2Ch(Voltarium::SynthState& owner) : ModuleWrapper<nd4::MultiChannelLadderFilter<2>>(owner) {}

    void FillIO() override
    {
        nd4::MultiChannelLadderFilter<2>& dsp = GetDSP();
        dsp.SetDriveScale(kDriveOctavesPerVolt);
        DeclareKnob("Cutoff", dsp.inCutoff, -4.0f, 6.0f);
        DeclareKnob("Resonance", dsp.inEmphasis, 0.0f, 10.75f);
        DeclareKnob("Drive", dsp.inDrive, 0.0f, 10.0f, 0.0f);
        DeclareKnob("Slope", dsp.inSlope, 0.0f, 10.0f, 0.0f);
        DeclareSquareLawKnob("FM", dsp.inFMAmount, 0.0f, 10.0f, 0.0f);
        DeclareKnob("Out Gain", dsp.inOutputGain, -3.321928f, 3.321928f, 0.0f); // +-20 dB
        DeclareLed("Over", dsp.outFilterClipLed);

        nd4::LadderFilter& left = dsp.channel1;
        nd4::LadderFilter& right = dsp.channel2;
        DeclareAudioInput("In 1", left.inAudio);
        DeclareAudioInput("In 2", right.inAudio);
        DeclareAudioInput("FM", dsp.inFM);
        DeclareAudioOutput("24dB/oct 1", left.outFilter24);
        DeclareAudioOutput("24dB/oct 2", right.outFilter24);
        DeclareAudioOutput("18dB/oct 1", left.outFilter18);
        DeclareAudioOutput("18dB/oct 2", right.outFilter18);
        DeclareAudioOutput("12dB/oct 1", left.outFilter12);
        DeclareAudioOutput("12dB/oct 2", right.outFilter12);
        DeclareAudioOutput("6dB/oct 1", left.outFilter6);
        DeclareAudioOutput("6dB/oct 2", right.outFilter6);
        DeclareAudioOutput("Out 1", left.outAudio);
        DeclareAudioOutput("Out 2", right.outAudio);

        // Patches of the single-channel filter connected these ports.
        DeclareRenamedIO("inAudio", "inAudio1");
        DeclareRenamedIO("outFilter24", "outFilter24_1");
        DeclareRenamedIO("outFilter18", "outFilter18_1");
        DeclareRenamedIO("outFilter12", "outFilter12_1");
        DeclareRenamedIO("outFilter6", "outFilter6_1");
        DeclareRenamedIO("outAudio", "outAudio1");

        SetupMultiChannel(left.inAudio, right.inAudio);
        SetupMultiChannel(left.outFilter24, right.outFilter24);
        SetupMultiChannel(left.outFilter18, right.outFilter18);
        SetupMultiChannel(left.outFilter12, right.outFilter12);
        SetupMultiChannel(left.outFilter6, right.outFilter6);
        SetupMultiChannel(left.outAudio, right.outAudio);
        dsp.copyMonoToSecondChannel = true;
    }
};

namespace
{

const Voltarium::ModuleRegistration registration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<LadderFilter2Ch>, "LadderFilter2Ch", "Ladder Filter",
                               "Ladder Filter", "Voltarium", {"Filters"}, 1);
});

} // namespace

} // namespace VoltariumModules
