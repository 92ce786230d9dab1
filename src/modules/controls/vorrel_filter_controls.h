/*
 * Describes the four knobs of a two-channel resonator filter as compile-time constants and gathers
 * them in one table. Cutoff counts octaves from 261.63 Hz, and output gain is a base-two exponent,
 * so 2^3.321928 gives 10. In all four knobs start and reset agree, so a reset brings back the
 * value of a new module.
 */
#pragma once

// The resonator filter's knobs.

#include "duredod4/modules/multi_channel_vorrel_filter.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct VorrelFilterControls
{
    using DSP = nd4::MultiChannelVorrelFilter<2>;

    // 16.35 Hz .. 16744 Hz.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>, VoltariumGUI::NoteFormatter> kCutoff{
        {.name = "Cutoff", .key = "inCutoff", .start = 0.0f, .minimum = -4.0f, .maximum = 6.0f, .reset = 0.0f}};
    // Goes no lower than 1, and starts a third of the way up from there.
    static constexpr KnobControl<VoltariumGUI::ResonanceFormatter> kQ{
        {.name = "Q", .key = "inQ", .start = 5.0f, .minimum = 1.0f, .maximum = 13.0f, .reset = 5.0f}};
    // The port is called inResonator, so the key differs from the label on the panel.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kObject{
        {.name = "Object", .key = "inResonator", .start = 6.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 6.0f}};
    // Gain 0.1 .. 10.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kOutGain{{.name = "Out Gain",
                                                                               .key = "inOutputGain",
                                                                               .start = 0.0f,
                                                                               .minimum = -3.321928f,
                                                                               .maximum = 3.321928f,
                                                                               .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kCutoff, &kQ, &kObject, &kOutGain};
};

} // namespace VoltariumModules
