// The "Delay2Ch" module over nd4::AudioDelay<20, 2>: a stereo delay whose two channels share one set of controls.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/audio_delay.h"
#include "modules/controls/audio_delay_controls.h"
#include "modules/controls/declare_knob.h"

namespace VoltariumModules
{

// `Channels` sizes the DSP's signal arrays. FillIO always indexes channels 0 and 1, so it must be
// at least 2.
template <std::size_t Channels>
class AudioDelay : public Voltarium::ModuleWrapper<nd4::AudioDelay<20, Channels>>
{
public:
    using Base = Voltarium::ModuleWrapper<nd4::AudioDelay<20, Channels>>;

    explicit AudioDelay(Voltarium::SynthState& owner) : Base(owner) {}

    void FillIO() override
    {
        // The base class depends on the template parameter, so its members are found only through
        // `this->`; DeclareControl is a free function and needs no such prefix.
        nd4::AudioDelay<20, Channels>& dsp = this->GetDSP();
        DeclareControl(*this, AudioDelayControls::kDelay, dsp.inDelayTime);
        DeclareControl(*this, AudioDelayControls::kFeedback, dsp.inFeedbackAmount);
        DeclareControl(*this, AudioDelayControls::kLowPass, dsp.inLowPassCutoff);
        DeclareControl(*this, AudioDelayControls::kHighPass, dsp.inHighPassCutoff);
        this->DeclareCVInput("Clear", dsp.inClearJack);
        this->DeclareButton("Clear", dsp.inClearSwitch);
        this->DeclareLed("Clear", dsp.outClearLed);
        // Jacks are declared channel by channel: In, FB In and Out for channel 0, then the same
        // three labels for channel 1. The label alone therefore does not tell the channels apart.
        for (std::size_t c = 0; c < Channels; ++c)
        {
            this->DeclareAudioInput("In", dsp.inSignal[c]);
            this->DeclareAudioInput("FB In", dsp.inFeedbackSignal[c]);
            this->DeclareAudioOutput("Out", dsp.outDelayedSignal[c]);
        }
        // Pairs the two channels of each signal kind, never an input with an output.
        this->SetupMultiChannel(dsp.inSignal[0], dsp.inSignal[1]);
        this->SetupMultiChannel(dsp.inFeedbackSignal[0], dsp.inFeedbackSignal[1]);
        this->SetupMultiChannel(dsp.outDelayedSignal[0], dsp.outDelayedSignal[1]);
    }
};

namespace
{

// Only the two-channel form is registered; another channel count would need its own
// RegisterModuleType call.
const Voltarium::ModuleRegistration audioDelayRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<AudioDelay<2>>, "Delay2Ch", "Delay", "Delay", "Voltarium",
                               {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
