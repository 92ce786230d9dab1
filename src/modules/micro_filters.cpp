// The five micro filter modules over nd4::MicroFilter<2, response>: low-pass, all-pass, high-pass, band-pass and
// notch, each a small stereo filter with cutoff, Q, slope, linear FM and output trim.

#include <vector>

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/micro_filter.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/micro_filter_controls.h"

namespace VoltariumModules
{

// One class template serves five filter responses; the response is a template argument, so each
// registered module is a distinct type with its own DSP class. FillIO declares the ports, then
// sets two starting values, pairs the stereo channels and switches on the mono copy.
template <std::size_t Channels, nd4::MicroResponse Response>
class MicroFilter : public Voltarium::ModuleWrapper<nd4::MicroFilter<Channels, Response>>
{
public:
    using Dsp = nd4::MicroFilter<Channels, Response>;
    using Base = Voltarium::ModuleWrapper<Dsp>;

    explicit MicroFilter(Voltarium::SynthState& owner) : Base(owner) {}

    void FillIO() override
    {
        // The base class depends on the template arguments, so inherited members are found only
        // through this->. DeclareControl needs no such prefix because it is a free function that
        // takes the module as its argument.
        Dsp& dsp = this->GetDSP();
        DeclareControl(*this, MicroFilterControls::kCutoff, dsp.inCutoff);
        DeclareControl(*this, MicroFilterControls::kQ, dsp.inQ);
        // Responses with a one-pole form offer the values 0, 1 and 2. The others drop 0 but keep 1
        // and 2 unshifted, so a slope value means the same in each response.
        this->DeclareSelector("Type", dsp.inSlope,
                              Dsp::kHasOnePole ? std::vector<float>{0.0f, 1.0f, 2.0f} : std::vector<float>{1.0f, 2.0f});
        // All three slope lamps are declared for each response, including those whose selector
        // leaves out the value 0.
        this->DeclareLed("6", dsp.outSlope6Led);
        this->DeclareLed("12", dsp.outSlope12Led);
        this->DeclareLed("24", dsp.outSlope24Led);
        this->DeclareLed("Clip", dsp.outClipLed);
        this->DeclareAudioInput("FM", dsp.inFM);
        this->DeclareStereoAudioInput("In", dsp.inAudio);
        DeclareControl(*this, MicroFilterControls::kOutTrim, dsp.inOutputTrim);
        this->DeclareStereoAudioOutput("Out", dsp.outAudio);
        // The FM attenuator starts at a quarter of full depth.
        this->SetInputValue("inFM", 1.25f);
        // These starting values address inputs by name, so the strings must follow the DSP member
        // names. They come after the declarations of the inputs they set.
        this->SetInputValue("inQ", -0.5f);
        this->SetupMultiChannel(dsp.inAudio[0], dsp.inAudio[1]);
        this->SetupMultiChannel(dsp.outAudio[0], dsp.outAudio[1]);
        // A mode of the DSP object rather than a port: it has no panel item and is switched on for
        // each instance.
        dsp.SetCopyMonoToSecondChannel(true);
    }
};

namespace
{

using nd4::MicroResponse;

const Voltarium::ModuleRegistration microFiltersRegistration([](Voltarium::ModuleFactory& factory) {
    // The type name is plain ASCII; only the display names carry the micro sign, written as an
    // escape so that the source file itself stays ASCII.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MicroFilter<2, MicroResponse::lowPass>>, "MicroLP2Ch",
                               "\u00b5LP (Low-pass)", "\u00b5LP (Low-pass)", "Voltarium", {"Filters"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MicroFilter<2, MicroResponse::allPass>>, "MicroAP2Ch",
                               "\u00b5AP (All-pass)", "\u00b5AP (All-pass)", "Voltarium", {"Filters"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MicroFilter<2, MicroResponse::highPass>>, "MicroHP2Ch",
                               "\u00b5HP (High-pass)", "\u00b5HP (High-pass)", "Voltarium", {"Filters"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MicroFilter<2, MicroResponse::bandPass>>, "MicroBP2Ch",
                               "\u00b5BP (Band-pass)", "\u00b5BP (Band-pass)", "Voltarium", {"Filters"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MicroFilter<2, MicroResponse::notch>>, "MicroNotch2Ch",
                               "\u00b5Notch", "\u00b5Notch", "Voltarium", {"Filters"}, 1);
});

} // namespace

} // namespace VoltariumModules
