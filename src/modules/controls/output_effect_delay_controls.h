#pragma once

// The output echo's knobs, named by their ports. A new patch's echo starts silent.

#include "duredod4/modules/standard_delay.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct OutputEffectDelayControls
{
    using DSP = nd4::StandardDelay;

    // 0.05 s .. 4 s.
    static constexpr KnobControl<> kDelay{
        {.name = "inDelay", .key = "inDelay", .start = -1.0f, .minimum = -4.321928f, .maximum = 2.0f}};
    static constexpr KnobControl<> kFeedback{
        {.name = "inFeedback", .key = "inFeedback", .start = 5.0f, .minimum = 0.0f, .maximum = 10.0f}};
    static constexpr KnobControl<> kWet{
        {.name = "inWet", .key = "inWet", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kDelay, &kFeedback, &kWet};
};

} // namespace VoltariumModules
