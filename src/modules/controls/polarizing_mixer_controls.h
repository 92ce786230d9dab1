#pragma once

// The polarizing mixer's channel volume; its level is the mono mixers' (MixerControls).

#include "duredod4/modules/mixer.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"
#include "modules/controls/mixer_controls.h"

namespace VoltariumModules
{

struct PolarizingMixerControls
{
    using DSP = nd4::Mixer<5, true, true>;

    // The knob resets to 0; a new module still passes every channel at its port default, unity.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>,
                                 VoltariumGUI::DecibelsLin5VWithPolarityInversionFormatter>
        kVolume{{.name = "Vol",
                 .key = "inVolume",
                 .start = DSP::kVolumeDefault,
                 .minimum = -5.0f,
                 .maximum = 5.0f,
                 .reset = 0.0f,
                 .law = KnobLaw::SquareLaw}};

    static constexpr const KnobFields* kKnobs[] = {&kVolume, &MixerControls::kLevel};
};

} // namespace VoltariumModules
