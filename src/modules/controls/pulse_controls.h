/*
 * Fixes the ranges and displays of a pulse generator's four knobs as compile-time constants.
 * Length and cutoff are held as base-two logarithms: length counts microseconds, so 2^6.643856 is
 * 100, and cutoff counts octaves from 261.63 Hz, so 1.9344244 gives 1000 Hz. The boost takes its
 * upper end from the DSP class, so the knob follows that limit if it changes.
 */
#pragma once

// The pulse generator's knobs.

#include "duredod4/modules/pulse.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct PulseControls
{
    using DSP = nd4::Pulse;

    // 100 us .. 100 ms; starts at 206 us.
    static constexpr KnobControl<PanelFormatter> kLength{
        {.name = "Length", .key = "inPulseLength", .start = 7.6865005f, .minimum = 6.643856f, .maximum = 16.60964f}};
    // 5 Hz .. 20 kHz; starts at 1000 Hz.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>> kCutoff{
        {.name = "Cutoff", .key = "inCutoff", .start = 1.9344244f, .minimum = -5.7094316f, .maximum = 6.2563524f}};
    // Starts at the full 10 V, but a reset goes to 5 V, the middle of the range.
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kAmplitude{
        {.name = "Amp", .key = "inAmplitude", .start = 10.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 5.0f}};
    // x1 .. x1000.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kBoost{{.name = "Boost",
                                                                             .key = "inFilterGain",
                                                                             .start = 0.0f,
                                                                             .minimum = 0.0f,
                                                                             .maximum = nd4::Pulse::kMaximumBoost,
                                                                             .division = 60.0,
                                                                             .fineDivision = 600.0}};

    static constexpr const KnobFields* kKnobs[] = {&kLength, &kCutoff, &kAmplitude, &kBoost};
};

} // namespace VoltariumModules
