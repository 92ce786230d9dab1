/*
 * Describes the width, bass, balance and trim knobs of a stereo utility as compile-time constants.
 * Width and bass take both start and reset from the DSP class, so a change of default there
 * carries over to the knobs. In all four knobs a reset brings back the starting value.
 */
#pragma once

// The stereo utility's knobs.

#include "duredod4/modules/stereo_util.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct StereoUtilControls
{
    using DSP = nd4::StereoUtil;

    // The default must stay within 0 to 10 for the knob to be able to show it.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 2>>> kWidth{
        {.name = "Stereo Width",
         .key = "inStereoWidth",
         .start = DSP::kDefaultWidth,
         .minimum = 0.0f,
         .maximum = 10.0f,
         .reset = DSP::kDefaultWidth,
         .law = KnobLaw::SquareLaw}};
    // The value counts octaves from 261.63 Hz, so the range runs from 261.63 x 2^-8.03136 = 1 Hz
    // to 261.63 x 2^0.93442446 = 500 Hz.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>> kBassMono{
        {.name = "Bass Mono",
         .key = "inBassMono",
         .start = DSP::kDefaultBassMono,
         .minimum = -8.03136f,
         .maximum = 0.93442446f,
         .reset = DSP::kDefaultBassMono}};
    // Zero is the even balance between the sides, at the centre of the range.
    static constexpr KnobControl<VoltariumGUI::BalanceMiddle100Formatter> kBalance{{.name = "Balance",
                                                                                    .key = "inBalance",
                                                                                    .start = 0.0f,
                                                                                    .minimum = -5.0f,
                                                                                    .maximum = 5.0f,
                                                                                    .reset = 0.0f,
                                                                                    .law = KnobLaw::Pan}};
    // A base-two exponent: 2^3.321928 is 10, so the trim runs from a gain of 0.1 to 10, or -20 dB
    // to +20 dB, and 0 leaves the level as it is.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kOutTrim{{.name = "Out Trim",
                                                                               .key = "inOutputTrim",
                                                                               .start = 0.0f,
                                                                               .minimum = -3.321928f,
                                                                               .maximum = 3.321928f,
                                                                               .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kWidth, &kBassMono, &kBalance, &kOutTrim};
};

} // namespace VoltariumModules
