#pragma once

// The test synth through JUCE's own VST hosting, and a direct line to the plug-in behind a JUCE instance for
// the probes JUCE has no call for.

#include "platform/vst2/test_synth/test_synth_protocol.h"
#include "support/juce_vst2_effect.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kx4::vst2::testing
{

/** Everything JUCE's scan found in the test synth library. */
inline juce::OwnedArray<juce::PluginDescription> scanTestSynth()
{
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, VOLTARIUM_VST2_TEST_SYNTH);
    return types;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadTestSynth(juce::String& error, double sampleRate = 44100.0,
                                                                int blockSize = 512)
{
    const auto types = scanTestSynth();
    if (types.isEmpty())
    {
        error = "JUCE found no plug-in in the test synth library";
        return nullptr;
    }
    juce::VSTPluginFormat format;
    return format.createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
}

inline VstIntPtr dispatchTo(juce::AudioPluginInstance& instance, VstInt32 opcode, VstInt32 index = 0,
                            VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    AEffect* effect = kx4::testing::EffectOf(instance);
    return effect != nullptr ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

inline VstIntPtr probe(juce::AudioPluginInstance& instance, test::Probe what)
{
    return dispatchTo(instance, effVendorSpecific, test::kProbeRequest, what);
}

/** Polls a probe until it reaches `atLeast` or two seconds pass, without running the host's message loop. */
inline VstIntPtr waitForProbe(juce::AudioPluginInstance& instance, test::Probe what, VstIntPtr atLeast)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    VstIntPtr value = probe(instance, what);
    while (value < atLeast && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        value = probe(instance, what);
    }
    return value;
}

} // namespace kx4::vst2::testing
