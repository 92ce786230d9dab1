/*
 * Describes the five knobs of a two-channel filter as compile-time constants and gathers them in
 * one table. Cutoff counts octaves from 261.63 Hz, so its range of -4 to 6 runs from 16.35 Hz to
 * 16744 Hz.
 */
#pragma once

// The state-variable filter's knobs. Q and the low-pass/high-pass mix reset elsewhere than they start.

#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct StateVariableFilterControls
{
    using DSP = nd4::MultiChannelStateVariableFilter<2>;

    // The start of 1 is one octave above 261.63 Hz, or 523.25 Hz. No reset is given here.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>, VoltariumGUI::NoteFormatter> kCutoff{
        {.name = "Cutoff", .key = "inCutoff", .start = 1.0f, .minimum = -4.0f, .maximum = 6.0f}};
    // A reset goes to -0.5, below the starting value of 1.
    static constexpr KnobControl<VoltariumGUI::ResonanceFormatter> kQ{
        {.name = "Q", .key = "inQ", .start = 1.0f, .minimum = -3.0f, .maximum = 7.0f, .reset = -0.5f}};
    // Starts at one end of the mix, while a reset goes to the even middle.
    static constexpr KnobControl<VoltariumGUI::MixMiddle100Formatter> kLPHPMix{
        {.name = "LP/HP", .key = "inLPHPMix", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 5.0f}};
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kGrowl{
        {.name = "Growl", .key = "inSelfModulation", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};
    // At 0 the modulation is off. The second formatter shows the same value in decibels against 10
    // V, so the top of the range is 0 dB.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>,
                                 VoltariumGUI::DecibelsLin10VFormatter>
        kFM{{.name = "FM",
             .key = "inFMAmount",
             .start = 0.0f,
             .minimum = 0.0f,
             .maximum = 10.0f,
             .reset = 0.0f,
             .law = KnobLaw::SquareLaw}};

    static constexpr const KnobFields* kKnobs[] = {&kCutoff, &kQ, &kLPHPMix, &kGrowl, &kFM};
};

} // namespace VoltariumModules
