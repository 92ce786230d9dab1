#pragma once

// The product's plug-in libraries as JUCE's own VST hosting scans and loads them, with the scripts of the developer
// source tree.

#include "plugin_under_test.h"
#include "support/juce_vst2_effect.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

namespace vst2_adapter_test
{

/** What a JUCE host session needs while alive: the scripts of the source tree, JUCE's GUI set-up and an X error
    handler that lets harmless errors pass. */
struct JuceHostSession
{
    JuceHostSession() { kx4::testing::IgnoreXErrors(); }

    ScopedScriptsFromSourceTree scripts;
    juce::ScopedJuceInitialiser_GUI juce;
};

/** Everything JUCE's scan finds in the build's library. */
inline juce::OwnedArray<juce::PluginDescription> ScanWithJuce(const Build& build)
{
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, build.library);
    return types;
}

/** The build's plug-in as JUCE loads it, prepared to play at the rate and block size unless `prepare` is false;
    null when JUCE finds or loads nothing. */
inline std::unique_ptr<juce::AudioPluginInstance> LoadWithJuce(const Build& build, double rate, int block,
                                                               bool prepare = true)
{
    const auto types = ScanWithJuce(build);
    if (types.isEmpty())
        return nullptr;
    juce::VSTPluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*types[0], rate, block, error);
    if (instance != nullptr && prepare)
        instance->prepareToPlay(rate, block);
    return instance;
}

using kx4::testing::EffectOf;

/** The editor rectangle's width and height, as the plug-in reports it. */
inline std::pair<int, int> EditorSize(AEffect* effect)
{
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    return rect != nullptr ? std::pair<int, int>{rect->right - rect->left, rect->bottom - rect->top}
                           : std::pair<int, int>{0, 0};
}

} // namespace vst2_adapter_test
