// The "ThreeBandSplitter2Ch" module: a stereo signal split into low, mid and high bands at two crossovers.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/three_band_splitter.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/three_band_splitter_controls.h"

namespace VoltariumModules
{

// Wraps a band splitter with two crossover controls, one stereo input and three stereo outputs.
// The channel count is a template parameter that also selects the crossover filter type, but
// FillIO addresses channels 0 and 1 directly, so the panel is written for two channels. The
// registration instantiates exactly that case.
template <std::size_t Channels>
class ThreeBandSplitter
    : public Voltarium::ModuleWrapper<nd4::ThreeBandSplitter<Channels, nd4::AnalogComputerLinkwitzRiley4<Channels>>>
{
public:
    using Dsp = nd4::ThreeBandSplitter<Channels, nd4::AnalogComputerLinkwitzRiley4<Channels>>;
    using Base = Voltarium::ModuleWrapper<Dsp>;

    explicit ThreeBandSplitter(Voltarium::SynthState& owner) : Base(owner) {}

    void FillIO() override
    {
        // The base class depends on the template parameter, so inherited members need "this->" to
        // be found; DeclareControl is a free function and does not.
        Dsp& dsp = this->GetDSP();
        // 10 Hz to 22 kHz.
        DeclareControl(*this, ThreeBandSplitterControls::kLowMid, dsp.inLowMidFreq);
        DeclareControl(*this, ThreeBandSplitterControls::kMidHigh, dsp.inMidHighFreq);
        this->DeclareStereoAudioInput("In", dsp.inAudio);
        this->DeclareStereoAudioOutput("Low", dsp.outAudioLow);
        this->DeclareStereoAudioOutput("Mid", dsp.outAudioMid);
        this->DeclareStereoAudioOutput("High", dsp.outAudioHigh);
        // Input and bands are paired one by one, so a further band would need its own declaration
        // and its own pairing.
        this->SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        this->SetupMultiChannel(dsp.outAudioLow[0], dsp.outAudioLow[1]);
        this->SetupMultiChannel(dsp.outAudioMid[0], dsp.outAudioMid[1]);
        this->SetupMultiChannel(dsp.outAudioHigh[0], dsp.outAudioHigh[1]);
        dsp.SetCopyMonoToSecondChannel(true);
    }
};

namespace
{

const Voltarium::ModuleRegistration threeBandSplitterRegistration([](Voltarium::ModuleFactory& factory) {
    // The registered name states the channel count, so another instantiation would need a
    // different name.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<ThreeBandSplitter<2>>, "ThreeBandSplitter2Ch",
                               "3-band Splitter", "3-band Splitter", "Voltarium", {"Filters"}, 1);
});

} // namespace

} // namespace VoltariumModules
