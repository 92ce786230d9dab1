#pragma once

// The five plug-ins a host may load (both VST2 libraries, both VST3 bundles, the VST2 proxy), as the tests of this
// folder host them through JUCE's own hosting.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>

namespace host_safety_test
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct PlugIn
{
    const char* name;
    const char* path;
    bool vst3;
};

inline void PrintTo(const PlugIn& plugIn, std::ostream* out)
{
    *out << plugIn.name;
}

inline const PlugIn kPlugIns[] = {
    {"vst2_synth", VOLTARIUM_KX4_VST_SYNTH, false},
    {"vst2_effect", VOLTARIUM_KX4_VST_EFFECT, false},
    {"vst3_synth", VOLTARIUM_KX4_VST3_SYNTH, true},
    {"vst3_effect", VOLTARIUM_KX4_VST3_EFFECT, true},
    {"vst2_proxy", VOLTARIUM_KX4_VST_PROXY, false},
};

/** The host's format that loads the plug-in. */
inline std::unique_ptr<juce::AudioPluginFormat> FormatOf(const PlugIn& plugIn)
{
    if (plugIn.vst3)
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::VSTPluginFormat>();
}

} // namespace host_safety_test
