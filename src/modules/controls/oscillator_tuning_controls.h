#pragma once

// The three tuning knobs every oscillator shares: coarse in semitones (a step each, a cent when fine), fine in cents,
// and a linear offset in hertz. The panel's tuning displays fill the bubbles' own lines.

#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct OscillatorTuningControls
{
    static constexpr KnobControl<PanelFormatter, PanelFormatter, PanelFormatter> kFrequency{{.name = "Freq",
                                                                                             .key = "inFrequency",
                                                                                             .start = 0.0f,
                                                                                             .minimum = -5.0f,
                                                                                             .maximum = 5.0f,
                                                                                             .reset = 0.0f,
                                                                                             .step = 1.0 / 12.0,
                                                                                             .fineStep = 1.0 / 1200.0}};
    static constexpr KnobControl<VoltariumGUI::Cents5VPerSemitoneFormatter, PanelFormatter, PanelFormatter> kFine{
        {.name = "Fine", .key = "inFrequencyFine", .start = 0.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};
    static constexpr KnobControl<VoltariumGUI::LinearHertzFine> kHertz{
        {.name = "Hertz", .key = "inFrequencyHertz", .start = 0.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};
};

} // namespace VoltariumModules
