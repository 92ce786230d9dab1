#pragma once

#include "modules/panels/stereo_audio_out_gui.h"

namespace VoltariumGUI
{

/** The Output panel the rack shows: the four channel strips' gains in decibels and pans, and in the effect build
    the dry/wet pass-through as a percentage. */
class StereoAudioOutWithMixerGUI : public StereoAudioOutGUI
{
public:
    StereoAudioOutWithMixerGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
};

} // namespace VoltariumGUI
