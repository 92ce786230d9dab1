/*
 * Declares one equalizer band's cutoff, Q, gain and output trim, with Q and both gains held as
 * base-2 logarithms. Equal turns therefore multiply rather than add, and 0 means a factor of 1.
 */
#pragma once

// The equalizer band's knobs.

#include "duredod4/modules/eq_filter.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct EqFilterControls
{
    using DSP = nd4::EqFilter<2>;

    // Names no reset and no steps, so the panel definition's steps stay in force.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>, VoltariumGUI::NoteFormatter> kCutoff{
        {.name = "Cutoff", .key = "inCutoff", .start = 1.0f, .minimum = -4.0f, .maximum = 6.0f}};
    // The stored value is log2(Q): the range is Q 0.1 to 50, and -0.5 gives about 0.707.
    static constexpr KnobControl<VoltariumGUI::ResonanceFormatter> kQ{
        {.name = "Q", .key = "inQ", .start = -0.5f, .minimum = -3.321928f, .maximum = 5.643856f, .reset = -0.5f}};
    // 2^4.982892 is about 31.6, so the ends are +-30 dB and the centre leaves the level unchanged.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kGain{{.name = "Gain",
                                                                            .key = "inGain",
                                                                            .start = 0.0f,
                                                                            .minimum = -4.982892f,
                                                                            .maximum = 4.982892f,
                                                                            .reset = 0.0f,
                                                                            .law = KnobLaw::SquareLaw}};
    // The ends are factors of 0.1 and 10, or +-20 dB; unlike the gain it keeps the linear law.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kOutTrim{{.name = "Out Trim",
                                                                               .key = "inOutputGain",
                                                                               .start = 0.0f,
                                                                               .minimum = -3.321928f,
                                                                               .maximum = 3.321928f,
                                                                               .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kCutoff, &kQ, &kGain, &kOutTrim};
};

} // namespace VoltariumModules
