#pragma once

// The VST2 entry behind an instance that JUCE's own hosting loaded, for the probes JUCE has no call for.

#include "platform/vst2/vst2_types.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kx4::testing
{

/** The AEffect JUCE's host holds for the instance; null when it is not a VST2 plug-in. */
inline AEffect* EffectOf(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVSTClient(const VSTClient& client) override { effect = client.getAEffectPtr(); }
        AEffect* effect = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.effect;
}

} // namespace kx4::testing
