// The "GateSequencer8" and "GateCVSequencer8" modules over their nd4 classes. Looping, the end-of-sequence output
// and the CV sequencer's step clocks have no panel item, so in a patch the sequences always loop.

#include <string>

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/gate_cv_sequencer.h"
#include "duredod4/modules/gate_sequencer.h"
#include "modules/controls/declare_knob.h"
#include "modules/controls/gate_cv_sequencer_controls.h"
#include "modules/controls/gate_sequencer_controls.h"

namespace VoltariumModules
{

// Presents two step-sequencer DSP objects as modules. No signal is processed here: FillIO binds
// the inputs, outputs and lamps of the object from GetDSP to panel labels, and the registration at
// the end ties each class to a type name. Both classes follow one pattern: clock and reset each
// get a CV input and a button, the length comes from a control definition they share, and a loop
// adds the items that exist once per step.
class GateSequencer8 : public Voltarium::ModuleWrapper<nd4::GateSequencer8>
{
public:
    explicit GateSequencer8(Voltarium::SynthState& owner) : ModuleWrapper<nd4::GateSequencer8>(owner) {}

    void FillIO() override
    {
        nd4::GateSequencer8& dsp = GetDSP();
        DeclareCVInput("Clock", dsp.inClock);
        DeclareButton("MClock", dsp.inManualClock);
        DeclareCVInput("Reset", dsp.inReset);
        DeclareButton("MReset", dsp.inManualReset);
        DeclareCVInput("Swap", dsp.inSwapStep);
        DeclareControl(*this, GateSequencerControls::kLength, dsp.inSequenceLength);
        DeclareCVOutput("Gate", dsp.outLongGate);
        DeclareCVOutput("Pulse", dsp.outShortGate);
        DeclareLed("Gate", dsp.outLongGateLed);
        DeclareLed("Pulse", dsp.outShortGateLed);
        // The bound is the DSP class's own constant, so the panel items follow its step count.
        // Each pass reuses the same labels; what tells one step from another is the array element
        // bound, not the label.
        for (std::size_t n = 0; n < nd4::GateSequencer8::kSteps; ++n)
        {
            DeclareTwoPositionSwitch("Step", dsp.inStep[n]);
            DeclareCVOutput("StepClk", dsp.outStepClock[n]);
            DeclareLed("Step", dsp.outStepProgramLed[n]);
            DeclareLed("Run", dsp.outStepRunLed[n]);
        }
    }
};

class GateCVSequencer8 : public Voltarium::ModuleWrapper<nd4::GateCVSequencer8>
{
public:
    explicit GateCVSequencer8(Voltarium::SynthState& owner) : ModuleWrapper<nd4::GateCVSequencer8>(owner) {}

    void FillIO() override
    {
        nd4::GateCVSequencer8& dsp = GetDSP();
        DeclareCVInput("Clock", dsp.inClock);
        DeclareButton("MClock", dsp.inManualClock);
        DeclareCVInput("Reset", dsp.inReset);
        DeclareButton("MReset", dsp.inManualReset);
        DeclareCVInput("Rec", dsp.inRecTrig);
        DeclareCVInput("RecCV", dsp.inRecCV);
        DeclareControl(*this, GateSequencerControls::kLength, dsp.inSequenceLength);
        // Start and width set the range the step knobs cover, as in StepKnob of the ranges header:
        // with start -1 and width 4, a knob at 5 stands for 5 x 0.1 x 4 - 1 = 1 V.
        DeclareControl(*this, GateCVSequencerControls::kCVStart, dsp.inCVRangeStart);
        DeclareControl(*this, GateCVSequencerControls::kCVWidth, dsp.inCVRangeWidth);
        DeclareCVInput("Pitch", dsp.inPitch);
        // The ranges header counts this switch as on from 2 V up, and then shows notes instead of
        // numbers.
        DeclareTwoPositionSwitch("Quantize", dsp.inQuantize);
        DeclareCVOutput("CV", dsp.outCV);
        DeclareCVOutput("Gate", dsp.outLongGate);
        DeclareCVOutput("Pulse", dsp.outShortGate);
        DeclareLed("Gate", dsp.outLongGateLed);
        DeclareLed("Pulse", dsp.outShortGateLed);
        DeclareLed("Quantize", dsp.outQuantizeLed);
        for (std::size_t n = 0; n < nd4::GateCVSequencer8::kSteps; ++n)
        {
            // The knob holds a position within the range rather than a voltage, so a change of
            // start or width shifts the voltage of steps whose knobs were not touched.
            DeclareControl(*this, GateCVSequencerControls::kStepCV, dsp.inStepCV[n]);
            DeclareTwoPositionSwitch("Gate", dsp.inStepGate[n]);
            DeclareLed("Rec", dsp.outStepRecordedLed[n]);
            DeclareLed("Gate", dsp.outStepGateLed[n]);
            DeclareLed("Run", dsp.outStepRunLed[n]);
        }
    }
};

namespace
{

// Nothing refers to this object by name. Its constructor runs during static initialisation and
// hands over the lambda that adds both types.
const Voltarium::ModuleRegistration gateSequencersRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<GateSequencer8>, "GateSequencer8", "Gate Sequencer",
                               "Gate Sequencer", "Voltarium", {"Clocks & Sequencers"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<GateCVSequencer8>, "GateCVSequencer8",
                               "Gate + CV Sequencer", "Gate + CV Sequencer", "Voltarium", {"Clocks & Sequencers"}, 1);
});

} // namespace

} // namespace VoltariumModules
