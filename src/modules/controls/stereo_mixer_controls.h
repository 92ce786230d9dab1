/*
 * Describes the channel volume and balance of a five-channel stereo mixer and adds a level knob
 * borrowed from another struct. The table points at that one shared definition and not at a copy,
 * so a change to it in MixerControls reaches this mixer as well.
 */
#pragma once

// The stereo mixer's channel knobs; its level is the mono mixers' (MixerControls).

#include "duredod4/modules/stereo_mixer.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"
#include "modules/controls/mixer_controls.h"

namespace VoltariumModules
{

struct StereoMixerControls
{
    using DSP = nd4::StereoMixer<5, false, false, true>;

    // The display can show inverted polarity, but the range stops at 0, so this knob cannot invert
    // a channel. Start and reset both read the DSP class's default, which keeps them equal if that
    // default changes.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>,
                                 VoltariumGUI::DecibelsLin5VWithPolarityInversionFormatter>
        kVolume{{.name = "Vol",
                 .key = "inVolume",
                 .start = DSP::kVolumeDefault,
                 .minimum = 0.0f,
                 .maximum = 10.0f,
                 .reset = DSP::kVolumeDefault,
                 .law = KnobLaw::SquareLaw}};
    static constexpr KnobControl<> kBalance{{.name = "Bal",
                                             .key = "inBalance",
                                             .start = 0.0f,
                                             .minimum = -5.0f,
                                             .maximum = 5.0f,
                                             .reset = 0.0f,
                                             .law = KnobLaw::Pan}};

    static constexpr const KnobFields* kKnobs[] = {&kVolume, &kBalance, &MixerControls::kLevel};
};

} // namespace VoltariumModules
