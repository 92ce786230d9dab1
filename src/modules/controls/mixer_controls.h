/*
 * Declares the channel volume and output level knobs for the mono mixers. One volume declaration
 * serves every channel, its name being the base that the channel numbers follow.
 */
#pragma once

// The mono mixers' knobs (Mix 5, Mix 8, Dual Mix); the channel volumes are named by their numbers.

#include "duredod4/modules/mixer.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct MixerControls
{
    using DSP = nd4::Mixer<5, false, false>;

    // Start and reset both come from the DSP class's constant, so they follow it when it changes.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>,
                                 VoltariumGUI::DecibelsLin5VFormatter>
        kVolume{{.name = "Vol",
                 .key = "inVolume",
                 .start = DSP::kVolumeDefault,
                 .minimum = 0.0f,
                 .maximum = 10.0f,
                 .reset = DSP::kVolumeDefault,
                 .law = KnobLaw::SquareLaw}};
    // Base-2 gain: the ends are factors of 1/4 and 4, about +-12 dB.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kLevel{
        {.name = "Level", .key = "inOutputLevel", .start = 0.0f, .minimum = -2.0f, .maximum = 2.0f, .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kVolume, &kLevel};
};

} // namespace VoltariumModules
