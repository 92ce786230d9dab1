/*
 * Declares the cutoff, Q and output trim that the micro filters have in common. The DSP alias
 * names the low-pass variant to stand for them all, so the ports keyed here have to exist under
 * the same names in every response.
 */
#pragma once

// The knobs every micro filter shares, whatever its response.

#include "duredod4/modules/micro_filter.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

// The cutoff counts octaves from middle C: its lower limit is 10 Hz and its upper 22000 Hz.
struct MicroFilterControls
{
    using DSP = nd4::MicroFilter<2, nd4::MicroResponse::lowPass>;

    // A semitone a step, a cent when fine.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>, VoltariumGUI::NoteFormatter> kCutoff{
        {.name = "Cutoff",
         .key = "inCutoff",
         .start = 1.0f,
         .minimum = -4.7094316f,
         .maximum = 6.393856f,
         .reset = 0.0f,
         .step = 1.0 / 12.0,
         .fineStep = 1.0 / 1200.0}};
    // Stored as log2(Q), from 0.1 to 100. A new module starts at Q 1, while a reset gives about
    // 0.707.
    static constexpr KnobControl<VoltariumGUI::ResonanceFormatter> kQ{
        {.name = "Q", .key = "inQ", .start = 0.0f, .minimum = -3.321928f, .maximum = 6.643856f, .reset = -0.5f}};
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kOutTrim{{.name = "Out Trim",
                                                                               .key = "inOutputTrim",
                                                                               .start = 0.0f,
                                                                               .minimum = -3.321928f,
                                                                               .maximum = 3.321928f,
                                                                               .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kCutoff, &kQ, &kOutTrim};
};

} // namespace VoltariumModules
