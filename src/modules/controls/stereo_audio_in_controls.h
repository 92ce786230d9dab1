/*
 * Describes one gain knob for the stereo input as a compile-time constant and lists it in a table
 * of one.
 */
#pragma once

// The input module's volume knob.

#include "duredod4/modules/stereo_audio_in.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct StereoAudioInControls
{
    using DSP = nd4::StereoAudioIn;

    // The decibel display takes 5 V as unity, so a new module and a reset both pass the signal at
    // 0 dB. The top of 20 V is four times that, about +12 dB, and 0 V is silence.
    static constexpr KnobControl<VoltariumGUI::DecibelsLin5VFormatter> kVolume{{.name = "Volume",
                                                                                .key = "inGain",
                                                                                .start = 5.0f,
                                                                                .minimum = 0.0f,
                                                                                .maximum = 20.0f,
                                                                                .reset = 5.0f,
                                                                                .law = KnobLaw::SquareLaw}};

    static constexpr const KnobFields* kKnobs[] = {&kVolume};
};

} // namespace VoltariumModules
