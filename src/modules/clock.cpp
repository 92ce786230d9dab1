// The "Clock" module and the patch's "MasterClock", both over nd4::Clock. Only the master clock follows the host
// transport, and only outside the standalone program.

#include <string>
#include <vector>

#include "core/module.h"
#include "core/module_registration.h"
#include "core/standalone_flag.h"
#include "duredod4/modules/clock.h"
#include "modules/controls/clock_controls.h"
#include "modules/controls/declare_knob.h"

namespace VoltariumModules
{
namespace
{

const std::vector<float> kDivisionSteps = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};

// Inputs of the master clock that host parameters drive.
const std::vector<std::string> kMasterClockAutomation = {"inTempo", "inPlay", "inSwing", "inDiv"};

} // namespace

/** The system clock every patch holds once, driven by the host's tempo, play and swing parameters. */
class MasterClock : public Voltarium::ModuleWrapper<nd4::Clock>, public Voltarium::ExternalSyncModule
{
public:
    explicit MasterClock(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Clock>(owner) {}

    void FillIO() override
    {
        nd4::Clock& dsp = GetDSP();
        DeclareTwoPositionSwitch("Ext", dsp.inExternalSync);
        DeclareControl(*this, ClockControls::kTempo, dsp.inTempo);
        DeclareCVOutput("BPM", dsp.outTempoWithoutMod);
        DeclareCVInput("ExtPlay", dsp.inMasterPlay);
        DeclareTwoPositionSwitch("Play", dsp.inPlay);
        DeclareLed("In", dsp.outMasterPlayLed);
        DeclareLed(">", dsp.outManualPlayLed);
        DeclareSelector("Div", dsp.inDiv, kDivisionSteps);
        DeclareControl(*this, ClockControls::kSwing, dsp.inSwing);
        DeclareCVOutput("Tempo", dsp.outTempo);
        DeclareCVOutput("Play", dsp.outPlayGate);
        DeclareCVOutput("Reset", dsp.outReset);
        DeclareCVOutput("Clock", dsp.outClock);
        DeclareLed("Reset", dsp.outResetLed);
        DeclareLed("Play", dsp.outPlayLed);
        DeclareLed("Int", dsp.outInternalSyncLed);
        DeclareLed("Ext", dsp.outExternalSyncLed);
        DeclareLed("Clock", dsp.outClockLed);
        SetAutomationList(&kMasterClockAutomation);
    }

    /** Follows the graph's transport, except inside the standalone program, which has no host to follow. */
    void SetTransport(const Voltarium::SynthState::TransportInfo* transport) override
    {
        if (Voltarium::IsStandaloneFlagSet() || transport == nullptr)
        {
            return;
        }
        GetDSP().AttachTransport({&transport->playing, &transport->restart, &transport->started, &transport->tempo});
    }
};

/** A user clock: its own tempo or another clock's ("ExtBPM"), never the host transport. */
class Clock : public Voltarium::ModuleWrapper<nd4::Clock>, public Voltarium::ExternalSyncModule
{
public:
    explicit Clock(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Clock>(owner) {}

    void FillIO() override
    {
        nd4::Clock& dsp = GetDSP();
        DeclareControl(*this, ClockControls::kTempo, dsp.inTempo);
        DeclareLed("Int", dsp.outInternalSyncLed);
        DeclareCVInput("ExtBPM", dsp.inMasterTempo);
        DeclareLed("Ext", dsp.outMasterSyncLed);
        DeclareCVOutput("BPM", dsp.outTempoWithoutMod);
        DeclareControl(*this, ClockControls::kSwing, dsp.inSwing);
        DeclareCVInput("ExtPlay", dsp.inMasterPlay);
        DeclareTwoPositionSwitch("Play", dsp.inPlay);
        DeclareCVOutput("Play", dsp.outPlayGate);
        DeclareLed("In", dsp.outMasterPlayLed);
        DeclareLed(">", dsp.outManualPlayLed);
        DeclareLed("Play", dsp.outPlayLed);
        DeclareCVOutput("Reset", dsp.outReset);
        DeclareLed("Reset", dsp.outResetLed);
        DeclareCVOutput("Tempo", dsp.outTempo);
        DeclareSelector("Div", dsp.inDiv, kDivisionSteps);
        DeclareCVOutput("Clock", dsp.outClock);
        DeclareLed("Clock", dsp.outClockLed);
    }

    /** A user clock never follows the transport. */
    void SetTransport(const Voltarium::SynthState::TransportInfo* /*transport*/) override {}
};

namespace
{

const Voltarium::ModuleRegistration clockRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MasterClock>, "MasterClock", "Master Clock",
                               "Master Clock", "_INTERNAL_", {}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Clock>, "Clock", "Clock", "Clock", "Voltarium",
                               {"Clocks & Sequencers"}, 1);
});

} // namespace

} // namespace VoltariumModules
