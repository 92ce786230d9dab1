// The "EqFilter2Ch" module over nd4::EqFilter<2>: one stereo equalizer band (low shelf, peaking or high shelf).

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/eq_filter.h"

namespace VoltariumModules
{

template <std::size_t Channels>
class EqFilter : public Voltarium::ModuleWrapper<nd4::EqFilter<Channels>>
{
public:
    using Base = Voltarium::ModuleWrapper<nd4::EqFilter<Channels>>;

    explicit EqFilter(Voltarium::SynthState& owner) : Base(owner) {}

    void FillIO() override
    {
        nd4::EqFilter<Channels>& dsp = this->GetDSP();
        this->DeclareKnob("Cutoff", dsp.inCutoff, -4.0f, 6.0f);
        this->DeclareKnob("Q", dsp.inQ, -3.321928f, 5.643856f, -0.5f);
        this->DeclareSquareLawKnob("Gain", dsp.inGain, -4.982892f, 4.982892f, 0.0f);
        // Positions read low shelf, peaking, high shelf.
        this->DeclareSelector("Type", dsp.inFilterType, {0.0f, 2.0f, 1.0f});
        this->DeclareLed("Low-shelf", dsp.outFilterTypeLowShelfLed);
        this->DeclareLed("High-shelf", dsp.outFilterTypeHighShelfLed);
        this->DeclareLed("Peaking", dsp.outFilterTypePeakingLed);
        this->DeclareAudioInput("FM", dsp.inFM);
        this->DeclareStereoAudioInput("In", dsp.inAudio);
        this->DeclareKnob("Out Trim", dsp.inOutputGain, -3.321928f, 3.321928f, 0.0f);
        this->DeclareStereoAudioOutput("Out", dsp.outAudio);
        // The FM attenuator starts at a quarter of full depth.
        this->SetInputValue("inFM", 1.25f);
        this->SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        this->SetupMultiChannel(dsp.outAudio[0], dsp.outAudio[1]);
        dsp.SetCopyMonoToSecondChannel(true);
    }
};

namespace
{

const Voltarium::ModuleRegistration eqFilterRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<EqFilter<2>>, "EqFilter2Ch", "Eq Filter", "Eq Filter",
                               "Voltarium", {"Filters"}, 1);
});

} // namespace

} // namespace VoltariumModules
