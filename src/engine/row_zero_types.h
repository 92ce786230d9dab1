#pragma once

// The system modules row 0 holds in every document, in their places from the left.

#include <array>

#include "core/build_variant.h"

namespace Voltarium
{

/** The build's input module (MIDI to CV in the synth, the audio input in the effect), the output, the four
    macros and the master clock. */
inline std::array<const char*, 4> RowZeroSystemTypes()
{
    return {IsEffectBuild() ? "StereoAudioIn" : "MasterMidiToCV", "StereoAudioOut", "Macros4Small", "MasterClock"};
}

/** The input module of the other build, which row 0 never keeps. */
inline const char* OtherBuildInputType()
{
    return IsEffectBuild() ? "MasterMidiToCV" : "StereoAudioIn";
}

} // namespace Voltarium
