/*
 * Declares the noise source's density, the cutoff and Q of its two filters, and its output level.
 * Cutoffs, Qs and the level are base-2 logarithms, while density is a plain 0 to 10 value. All six
 * keep the linear law and all name a reset, so DeclareControl takes the DeclareKnob overload with
 * a default.
 */
#pragma once

// The noise source's knobs. The filters start a little outside where they reset to.

#include "duredod4/modules/noise_source.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

// Cutoffs are octaves from middle C: 261.63 * 2^-5.0313597 is 8 Hz and 261.63 * 2^6.2563524 is 20
// kHz. Each cutoff has two bubble lines filled by the panel, which must hand over its formatters
// in line order. The level spans 40 dB, so its 40 drag divisions are 1 dB each and the 400 fine
// ones 0.1 dB.
struct NoiseSourceControls
{
    using DSP = nd4::NoiseSource;

    // Starts and resets at the top of its range, not at the centre.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kDensity{
        {.name = "Density", .key = "inDensity", .start = 10.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 10.0f}};
    // 8 Hz .. 8 kHz.
    static constexpr KnobControl<PanelFormatter, PanelFormatter> kHighpassFreq{{.name = "HP Freq",
                                                                                .key = "inHighpassFreq",
                                                                                .start = -5.0f,
                                                                                .minimum = -5.0313597f,
                                                                                .maximum = 4.9344244f,
                                                                                .reset = -5.0313597f}};
    // Stored as log2(Q): -2 is 0.25, 9 is 512, and the start of -0.5 is about 0.707.
    static constexpr KnobControl<VoltariumGUI::ResonanceFormatter> kHighpassQ{
        {.name = "HP Q", .key = "inHighpassQ", .start = -0.5f, .minimum = -2.0f, .maximum = 9.0f, .reset = -0.5f}};
    // 20 Hz .. 20 kHz.
    static constexpr KnobControl<PanelFormatter, PanelFormatter> kLowpassFreq{{.name = "LP Freq",
                                                                               .key = "inLowpassFreq",
                                                                               .start = 6.5f,
                                                                               .minimum = -3.7094316f,
                                                                               .maximum = 6.2563524f,
                                                                               .reset = 6.2563524f}};
    // Same range, start and reset as the high-pass Q; the two are separate declarations, so a
    // change to one has to be repeated here to keep them alike.
    static constexpr KnobControl<VoltariumGUI::ResonanceFormatter> kLowpassQ{
        {.name = "LP Q", .key = "inLowpassQ", .start = -0.5f, .minimum = -2.0f, .maximum = 9.0f, .reset = -0.5f}};
    // x0.1 .. x10.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kLevel{{.name = "Level",
                                                                             .key = "inOutputLevel",
                                                                             .start = 0.0f,
                                                                             .minimum = -3.321928f,
                                                                             .maximum = 3.321928f,
                                                                             .reset = 0.0f,
                                                                             .division = 40.0,
                                                                             .fineDivision = 400.0}};

    // The entries point at static constants, so the list stays valid for the whole run and owns
    // nothing.
    static constexpr const KnobFields* kKnobs[] = {&kDensity,     &kHighpassFreq, &kHighpassQ,
                                                   &kLowpassFreq, &kLowpassQ,     &kLevel};
};

} // namespace VoltariumModules
