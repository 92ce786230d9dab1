// The "Crossfader2Ch" module over nd4::Crossfader<2, 4>: four stereo inputs scanned by one position.

#include <string>

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/crossfader.h"
#include "modules/controls/crossfader_controls.h"
#include "modules/controls/declare_knob.h"

namespace VoltariumModules
{

// The base class depends on the template arguments, so its members are found only through this->.
// FillIO reaches for channels 0 and 1 by index, so Channels must be at least 2.
template <std::size_t Channels, std::size_t Inputs>
class Crossfader : public Voltarium::ModuleWrapper<nd4::Crossfader<Channels, Inputs>>
{
public:
    using Base = Voltarium::ModuleWrapper<nd4::Crossfader<Channels, Inputs>>;

    explicit Crossfader(Voltarium::SynthState& owner) : Base(owner) {}

    void FillIO() override
    {
        // Must be a reference: the ports declared below and the final setting belong to the
        // module's own DSP object, not to a copy.
        nd4::Crossfader<Channels, Inputs>& dsp = this->GetDSP();
        // The four positions send their own index, 0 to 3.
        this->DeclareSelector("Curve", dsp.inCrossfadeCurve, {0.0f, 1.0f, 2.0f, 3.0f});
        this->DeclareLedArray("Curve", dsp.outCrossfadeCurveLed);
        DeclareControl(*this, CrossfaderControls::kCrossfade, dsp.inCrossfade);
        this->DeclareAudioInput("Audio Mod", dsp.inAudioModulation);
        // Jack and button feed separate ports of the DSP and share one label with the LED. Reset
        // below is built the same way.
        this->DeclareCVInput("Step Trig", dsp.inStepTrig);
        this->DeclareButton("Step Trig", dsp.inStepTrigManual);
        this->DeclareLed("Step Trig", dsp.outStepTrigLed);
        this->DeclareCVInput("Reset", dsp.inReset);
        this->DeclareButton("Reset", dsp.inResetManual);
        this->DeclareLed("Reset", dsp.outResetLed);
        this->DeclareLedArray("In", dsp.outInputLed);
        // The label leaves out the channel, so both sides of a stereo input carry the same name: n
        // = 0 gives "In 1" for channel 0 and again for channel 1, eight ports under four labels.
        for (std::size_t channel = 0; channel < Channels; ++channel)
        {
            for (std::size_t n = 0; n < Inputs; ++n)
            {
                this->DeclareAudioInput("In " + std::to_string(n + 1), dsp.inSignal[channel][n]);
            }
        }
        this->DeclareStereoAudioOutput("Out", dsp.outSignal);
        // The modulation enters at a fifth of its level.
        this->SetInputValue("inAudioModulation", 1.0f);
        // Ties the two sides of each input together as one stereo pair, which the separate
        // declarations above do not do.
        for (std::size_t n = 0; n < Inputs; ++n)
        {
            this->SetupMultiChannel(dsp.inSignal[0][n], dsp.inSignal[1][n]);
        }
        this->SetupMultiChannel(dsp.outSignal[0], dsp.outSignal[1]);
        dsp.SetMonoCopy(true);
    }
};

namespace
{

const Voltarium::ModuleRegistration crossfaderRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Crossfader<2, 4>>, "Crossfader2Ch", "Crossfader",
                               "Crossfader", "Voltarium", {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
