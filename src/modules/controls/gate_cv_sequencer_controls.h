#pragma once

// The CV sequencer's knobs besides the length (GateSequencerControls).

#include "duredod4/modules/gate_cv_sequencer.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/gate_sequencer_controls.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct GateCVSequencerControls
{
    using DSP = nd4::GateCVSequencer8;

    // A new module starts at -5 V; resetting the knob gives 0 V.
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kCVStart{{.name = "CV Start",
                                                                         .key = "inCVRangeStart",
                                                                         .start = -5.0f,
                                                                         .minimum = -5.0f,
                                                                         .maximum = 5.0f,
                                                                         .reset = 0.0f}};
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kCVWidth{
        {.name = "CV Width", .key = "inCVRangeWidth", .start = 10.0f, .minimum = 0.0f, .maximum = 10.0f}};
    // One per step; the panel shows each within the CV range.
    static constexpr KnobControl<PanelFormatter> kStepCV{
        {.name = "CV", .key = "inStepCV", .start = 5.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 5.0f}};

    static constexpr const KnobFields* kKnobs[] = {&GateSequencerControls::kLength, &kCVStart, &kCVWidth, &kStepCV};
};

} // namespace VoltariumModules
