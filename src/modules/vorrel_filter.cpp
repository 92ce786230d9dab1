// The "VorrelFilter2Ch" module over nd4::MultiChannelVorrelFilter<2>: a stereo resonator bank voiced by one of six
// modelled objects.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/multi_channel_vorrel_filter.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/vorrel_filter_controls.h"
#include "modules/two_channel_filter_ports.h"

namespace VoltariumModules
{

// Presents a two-channel resonator filter as a module. FillIO binds cutoff, Q, object, output gain
// and pitch once, on the two-channel object, and leaves the audio ports to DeclareChannelPorts,
// which works from a table of member pointers into the single-channel filter. The registration
// object at the end makes the type known to the factory.
class VorrelFilter2ChModule : public Voltarium::ModuleWrapper<nd4::MultiChannelVorrelFilter<2>>
{
public:
    explicit VorrelFilter2ChModule(Voltarium::SynthState& owner)
        : ModuleWrapper<nd4::MultiChannelVorrelFilter<2>>(owner)
    {}

    void FillIO() override
    {
        nd4::MultiChannelVorrelFilter<2>& dsp = GetDSP();
        DeclareControl(*this, VorrelFilterControls::kCutoff, dsp.inCutoff);
        DeclareControl(*this, VorrelFilterControls::kQ, dsp.inQ);
        DeclareControl(*this, VorrelFilterControls::kObject, dsp.inResonator);
        DeclareControl(*this, VorrelFilterControls::kOutGain, dsp.inOutputGain);
        DeclareCVInput("Pitch", dsp.inModularPitch);
        // Its labels carry the channel number without a blank: "In1", "Out2".
        static constexpr ChannelOutput<nd4::VorrelFilter> outputs[] = {
            {"Out", &nd4::VorrelFilter::outAudio, "outAudio"},
        };
        // Another output per channel needs a new row in the table above, not a declaration here.
        DeclareChannelPorts(*this, dsp, "", nullptr, outputs);
    }
};

namespace
{

// Constructed during static initialisation. The type name carries the channel count, while the two
// display names leave it out.
const Voltarium::ModuleRegistration vorrelFilterRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<VorrelFilter2ChModule>, "VorrelFilter2Ch",
                               "Vorrel Filter", "Vorrel Filter", "Voltarium", {"Filters"}, 1);
});

} // namespace

} // namespace VoltariumModules
