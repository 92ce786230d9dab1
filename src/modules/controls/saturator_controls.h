/*
 * Describes the knobs of a two-channel saturator as compile-time constants, from input gain
 * through saturation and output gain to bias and mix. The two linear gains are shown against 5 V
 * as unity, while saturation is a base-two exponent, so 2^9.965784 is a gain of 1000, or 60 dB,
 * and 60 divisions make one decibel each. In all five knobs start and reset agree, so a reset
 * brings back the value of a new module.
 */
#pragma once

// The saturator's knobs.

#include "duredod4/modules/saturator.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct SaturatorControls
{
    using DSP = nd4::Saturator<2>;

    // One per channel, named by its number.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>,
                                 VoltariumGUI::DecibelsLin5VFormatter>
        kInputGain{{.name = "In Gain",
                    .key = "inInputGain",
                    .start = 5.0f,
                    .minimum = 0.0f,
                    .maximum = 20.0f,
                    .reset = 5.0f,
                    .law = KnobLaw::SquareLaw}};
    // Gain 1 .. 1000; one step a decibel, a tenth when fine.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kSaturation{{.name = "Saturation",
                                                                                  .key = "inSaturationGain",
                                                                                  .start = 0.0f,
                                                                                  .minimum = 0.0f,
                                                                                  .maximum = 9.965784f,
                                                                                  .reset = 0.0f,
                                                                                  .division = 60.0,
                                                                                  .fineDivision = 600.0}};
    // At 5 V the gain is 1. The top of 20 V is four times that, about +12 dB, and 0 V is silence.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>,
                                 VoltariumGUI::DecibelsLin5VFormatter>
        kOutGain{{.name = "Out Gain",
                  .key = "inOutputGain",
                  .start = 5.0f,
                  .minimum = 0.0f,
                  .maximum = 20.0f,
                  .reset = 5.0f,
                  .law = KnobLaw::SquareLaw}};
    // Swings equally either side of 0, where it starts and resets, so a new module adds no bias.
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kBias{
        {.name = "Bias", .key = "inBias", .start = 0.0f, .minimum = -10.0f, .maximum = 10.0f, .reset = 0.0f}};
    // Starts and resets at the top of the range, not at the even mix of 5.
    static constexpr KnobControl<VoltariumGUI::MixMiddle50Formatter> kMix{
        {.name = "Mix", .key = "inMix", .start = 10.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 10.0f}};

    // The input gain stands here once although there is one knob per channel, since the entry
    // describes the kind of knob and not each instance.
    static constexpr const KnobFields* kKnobs[] = {&kInputGain, &kSaturation, &kOutGain, &kBias, &kMix};
};

} // namespace VoltariumModules
