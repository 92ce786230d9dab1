/*
 * Describes one detuning knob that starts and resets at 0, in tune, and lists it in a table of
 * one.
 */
#pragma once

// The quantizer's fine tuning knob.

#include "duredod4/modules/quantizer.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct QuantizerControls
{
    using DSP = nd4::Quantizer;

    // The first formatter counts 5 V as a semitone, so the ends of the range are 100 cents down
    // and up.
    static constexpr KnobControl<VoltariumGUI::Cents5VPerSemitoneFormatter,
                                 VoltariumGUI::StandardTuning5VPerSemitoneFormatter>
        kFine{{.name = "Fine", .key = "inFineTune", .start = 0.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kFine};
};

} // namespace VoltariumModules
