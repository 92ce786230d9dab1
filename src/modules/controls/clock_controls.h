#pragma once

// The knobs both clocks share.

#include "duredod4/modules/clock.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct ClockControls
{
    using DSP = nd4::Clock;

    // 5 to 500 beats per minute in log2(bpm / 60), from 120. It acts at once: a slewed tempo would smear every tempo
    // change over many pulses.
    static constexpr KnobControl<> kTempo{{.name = "BPM",
                                           .key = "inTempo",
                                           .start = 1.0f,
                                           .minimum = -3.5849625f,
                                           .maximum = 3.0588937f,
                                           .reset = 1.0f,
                                           .smooth = false}};
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>> kSwing{
        {.name = "inSwing", .key = "inSwing", .start = 0.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kTempo, &kSwing};
};

} // namespace VoltariumModules
