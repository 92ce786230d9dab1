// The "Delay2Ch" module over nd4::AudioDelay<20, 2>: a stereo delay whose two channels share one set of controls.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/audio_delay.h"

namespace VoltariumModules
{

template <std::size_t Channels>
class AudioDelay : public Voltarium::ModuleWrapper<nd4::AudioDelay<20, Channels>>
{
public:
    using Base = Voltarium::ModuleWrapper<nd4::AudioDelay<20, Channels>>;

    explicit AudioDelay(Voltarium::SynthState& owner) : Base(owner) {}

    void FillIO() override
    {
        nd4::AudioDelay<20, Channels>& dsp = this->GetDSP();
        this->DeclareKnob("Delay", dsp.inDelayTime, -10.0f, 3.0f, 0.0f); // 1/1024 s .. 8 s
        this->DeclareSquareLawKnob("FB", dsp.inFeedbackAmount, 0.0f, 10.0f, 5.0f);
        this->DeclareSquareLawKnob("LPF", dsp.inLowPassCutoff, -3.7094316f, 6.393856f,
                                   dsp.inLowPassCutoff.value); // 20 Hz .. 22000 Hz (off)
        this->DeclareSquareLawKnob("HPF", dsp.inHighPassCutoff, -4.1244693f, 5.841315f,
                                   dsp.inHighPassCutoff.value); // 15 Hz (off) .. 15000 Hz
        this->DeclareCVInput("Clear", dsp.inClearJack);
        this->DeclareButton("Clear", dsp.inClearSwitch);
        this->DeclareLed("Clear", dsp.outClearLed);
        for (std::size_t c = 0; c < Channels; ++c)
        {
            this->DeclareAudioInput("In", dsp.inSignal[c]);
            this->DeclareAudioInput("FB In", dsp.inFeedbackSignal[c]);
            this->DeclareAudioOutput("Out", dsp.outDelayedSignal[c]);
        }
        this->SetupMultiChannel(dsp.inSignal[0], dsp.inSignal[1]);
        this->SetupMultiChannel(dsp.inFeedbackSignal[0], dsp.inFeedbackSignal[1]);
        this->SetupMultiChannel(dsp.outDelayedSignal[0], dsp.outDelayedSignal[1]);
    }
};

namespace
{

const Voltarium::ModuleRegistration audioDelayRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<AudioDelay<2>>, "Delay2Ch", "Delay", "Delay", "Voltarium",
                               {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
