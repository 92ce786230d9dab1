// The "EqFilter2Ch" module over nd4::EqFilter<2>: one stereo equalizer band (low shelf, peaking or high shelf).

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/eq_filter.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/eq_filter_controls.h"

namespace VoltariumModules
{

// Only FM is a single input for the whole band, while audio goes in and out as stereo. Channels
// must be at least 2, because FillIO pairs channels 0 and 1 by index.
template <std::size_t Channels>
class EqFilter : public Voltarium::ModuleWrapper<nd4::EqFilter<Channels>>
{
public:
    using Base = Voltarium::ModuleWrapper<nd4::EqFilter<Channels>>;

    explicit EqFilter(Voltarium::SynthState& owner) : Base(owner) {}

    void FillIO() override
    {
        // Held by reference so that the setting made at the end reaches the module's own DSP
        // object.
        nd4::EqFilter<Channels>& dsp = this->GetDSP();
        DeclareControl(*this, EqFilterControls::kCutoff, dsp.inCutoff);
        DeclareControl(*this, EqFilterControls::kQ, dsp.inQ);
        DeclareControl(*this, EqFilterControls::kGain, dsp.inGain);
        // Positions read low shelf, peaking, high shelf.
        this->DeclareSelector("Type", dsp.inFilterType, {0.0f, 2.0f, 1.0f});
        // These follow the order of the DSP's type values, 0 low shelf, 1 high shelf and 2
        // peaking, which is not the order of the selector: its middle position sends 2. Each LED
        // has its own output and label, so the order of these calls does not decide which one
        // stands for which type.
        this->DeclareLed("Low-shelf", dsp.outFilterTypeLowShelfLed);
        this->DeclareLed("High-shelf", dsp.outFilterTypeHighShelfLed);
        this->DeclareLed("Peaking", dsp.outFilterTypePeakingLed);
        this->DeclareAudioInput("FM", dsp.inFM);
        this->DeclareStereoAudioInput("In", dsp.inAudio);
        // The knob called a trim drives the DSP's output gain port.
        DeclareControl(*this, EqFilterControls::kOutTrim, dsp.inOutputGain);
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

// The channel count in the template argument and the "2Ch" in the type name are written
// separately, so keep them in step.
const Voltarium::ModuleRegistration eqFilterRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<EqFilter<2>>, "EqFilter2Ch", "Eq Filter", "Eq Filter",
                               "Voltarium", {"Filters"}, 1);
});

} // namespace

} // namespace VoltariumModules
