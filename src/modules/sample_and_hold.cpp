// The "SampleAndHold" module over nd4::SampleAndTrackAndHold.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/sample_and_track_and_hold.h"

namespace VoltariumModules
{

class SampleAndHold : public Voltarium::ModuleWrapper<nd4::SampleAndTrackAndHold>
{
public:
    static constexpr std::uint32_t kStateVersion = 2;

    explicit SampleAndHold(Voltarium::SynthState& owner) : ModuleWrapper<nd4::SampleAndTrackAndHold>(owner) {}

    void FillIO() override
    {
        nd4::SampleAndTrackAndHold& dsp = GetDSP();
        DeclareAudioInput("In", dsp.inSignal);
        DeclareAudioInput("Gate", dsp.inGate);
        DeclareButton("Gate", dsp.inManualGate);
        DeclareLed("Gate", dsp.outGateLed);
        DeclareAudioOutput("SH Out", dsp.outSHSignal);
        DeclareAudioOutput("TH Out", dsp.outTHSignal);
        // Names of version 1, so that its cables and attenuators find their ports.
        DeclareRenamedIO("inHold", "inGate");
        DeclareRenamedIO("outSignal", "outSHSignal");
    }

    /** Version 1 had a manual hold value; the button that replaced it keeps no value worth restoring. */
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        if (saved.stateVersion < kStateVersion)
        {
            saved.stateVersion = kStateVersion;
            saved.cvValues.erase("inManualHold");
        }
        return Module::UpgradeUserValues(saved);
    }
};

namespace
{

const Voltarium::ModuleRegistration sampleAndHoldRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<SampleAndHold>, "SampleAndHold", "Sample & Hold",
                               "Sample & Hold", "Voltarium", {"Signal Processors"}, SampleAndHold::kStateVersion);
});

} // namespace

} // namespace VoltariumModules
