// The "LadderFilter2Ch" module over nd4::MultiChannelLadderFilter<2>: a stereo four-pole low-pass with drive,
// resonance up to self-oscillation, a variable slope and the four stage outputs.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/ladder_filter_controls.h"
#include "modules/two_channel_filter_ports.h"

namespace VoltariumModules
{

// Exposes a two-channel ladder filter as one module. FillIO first fixes the drive scale, then
// declares the knobs and the clip lamp that serve the module as a whole, and last hands a table of
// outputs to DeclareChannelPorts for the ports that belong to the channels.
class LadderFilter2Ch : public Voltarium::ModuleWrapper<nd4::MultiChannelLadderFilter<2>>
{
public:
    /** One knob unit of drive is 2 dB. */
    static constexpr float kDriveOctavesPerVolt = 0.3321928f;

    explicit LadderFilter2Ch(Voltarium::SynthState& owner) : ModuleWrapper<nd4::MultiChannelLadderFilter<2>>(owner) {}

    void FillIO() override
    {
        nd4::MultiChannelLadderFilter<2>& dsp = GetDSP();
        // The scale is log2(10^(2/20)), the doublings of gain in 2 dB. Three knob units give about
        // 0.997 octaves, almost a doubling, and ten give 3.32, a gain of 10 or 20 dB.
        dsp.SetDriveScale(kDriveOctavesPerVolt);
        using Controls = LadderFilterControls;
        DeclareControl(*this, Controls::kCutoff, dsp.inCutoff);
        // The resonance control drives the input the DSP calls emphasis.
        DeclareControl(*this, Controls::kResonance, dsp.inEmphasis);
        DeclareControl(*this, Controls::kDrive, dsp.inDrive);
        DeclareControl(*this, Controls::kSlope, dsp.inSlope);
        DeclareControl(*this, Controls::kFM, dsp.inFMAmount);
        DeclareControl(*this, Controls::kOutGain, dsp.inOutputGain);
        DeclareLed("Over", dsp.outFilterClipLed);

        using Output = ChannelOutput<nd4::LadderFilter>;
        // Each row holds a label, a pointer to member and that member's name as text. A pointer to
        // member names no particular filter, so one row can serve either channel. The text must be
        // kept equal to the member name when one is renamed.
        static constexpr Output outputs[] = {
            {"24dB/oct", &nd4::LadderFilter::outFilter24, "outFilter24"},
            {"18dB/oct", &nd4::LadderFilter::outFilter18, "outFilter18"},
            {"12dB/oct", &nd4::LadderFilter::outFilter12, "outFilter12"},
            {"6dB/oct", &nd4::LadderFilter::outFilter6, "outFilter6"},
            {"Out", &nd4::LadderFilter::outAudio, "outAudio"},
        };
        DeclareChannelPorts(*this, dsp, " ", &dsp.inFM, outputs);
    }
};

namespace
{

const Voltarium::ModuleRegistration ladderFilterRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<LadderFilter2Ch>, "LadderFilter2Ch", "Ladder Filter",
                               "Ladder Filter", "Voltarium", {"Filters"}, 1);
});

} // namespace

} // namespace VoltariumModules
