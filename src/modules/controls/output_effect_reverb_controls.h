/*
 * Describes three knobs of a reverb, all running from 0 to 10, as compile-time constants and
 * gathers them in one table. None sets a reset, a step or a law, so those fields keep the defaults
 * of KnobFields.
 */
#pragma once

// The output reverb's knobs. A new patch's reverb starts dry.

#include "duredod4/modules/standard_reverb.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct OutputEffectReverbControls
{
    using DSP = nd4::StandardReverb;

    static constexpr KnobControl<> kDecay{
        {.name = "Decay", .key = "inDecay", .start = 3.8968291f, .minimum = 0.0f, .maximum = 10.0f}};
    static constexpr KnobControl<> kHigh{
        {.name = "High", .key = "inHighFreqDecayRatio", .start = 3.0103f, .minimum = 0.0f, .maximum = 10.0f}};
    static constexpr KnobControl<> kWet{
        {.name = "Wet", .key = "inMix", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kDecay, &kHigh, &kWet};
};

} // namespace VoltariumModules
