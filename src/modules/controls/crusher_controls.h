/*
 * Declares the crusher's rate, depth, bias, mix and output knobs for the wrapper and the panel.
 * Rate and depth both start at their maximum and the mix at its upper end. The rate and bit knobs
 * use formatters the panel supplies, since their text is configured at run time.
 */
#pragma once

// The crusher's knobs.

#include "duredod4/modules/crusher.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

// The rate is in octaves from middle C: 261.63 * 2^-2.3875036 is 50 Hz. The bit knob snaps in
// steps of 2/3, so its range of 10 holds 15 steps and 16 positions; changing the range means
// changing the step with it.
struct CrusherControls
{
    using DSP = nd4::Crusher<2>;

    // 50 Hz .. 44100 Hz.
    static constexpr KnobControl<PanelFormatter> kRate{{.name = "Rate",
                                                        .key = "inDownsamplingRate",
                                                        .start = 7.397131f,
                                                        .minimum = -2.3875036f,
                                                        .maximum = 7.397131f}};
    // One step a bit, from 1 bit up to "Off".
    static constexpr KnobControl<PanelFormatter> kBits{{.name = "Bits",
                                                        .key = "inBitcrush",
                                                        .start = 10.0f,
                                                        .minimum = 0.0f,
                                                        .maximum = 10.0f,
                                                        .quantizationStep = 2.0 / 3.0}};
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kBias{
        {.name = "Bias", .key = "inCrushBias", .start = 0.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};
    static constexpr KnobControl<VoltariumGUI::MixMiddle50Formatter> kMix{
        {.name = "Mix", .key = "inMix", .start = 10.0f, .minimum = 0.0f, .maximum = 10.0f}};
    // The maximum is four times the start and reset value of 5, a ratio of about 12 dB.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>,
                                 VoltariumGUI::DecibelsLin5VFormatter>
        kOut{{.name = "Out",
              .key = "inOutputGain",
              .start = 5.0f,
              .minimum = 0.0f,
              .maximum = 20.0f,
              .reset = 5.0f,
              .law = KnobLaw::SquareLaw}};

    static constexpr const KnobFields* kKnobs[] = {&kRate, &kBits, &kBias, &kMix, &kOut};
};

} // namespace VoltariumModules
