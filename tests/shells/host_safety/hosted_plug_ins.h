#pragma once

// The five plug-ins a host may load (both VST2 libraries, both VST3 bundles, the VST2 proxy), as the tests of this
// folder host them through JUCE's own hosting, and their editors opened and closed as such a host does.

#include "support/message_loop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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

/** The instance's editor, opened in a desktop window of its own at the screen's corner and shown; none when the
    plug-in makes no editor. The test fails when it does not show. */
inline std::unique_ptr<juce::AudioProcessorEditor> OpenEditor(juce::AudioProcessor& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);
    EXPECT_TRUE(kx4::testing::PumpUntil([&] { return editor->isShowing() && editor->getPeer() != nullptr; }))
        << "the editor did not show";
    return editor;
}

/** Closes the editor and waits until its instance has let it go; the test fails when it does not. */
inline void CloseEditor(juce::AudioProcessor& instance, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    editor.reset();
    EXPECT_TRUE(kx4::testing::PumpUntil([&] { return instance.getActiveEditor() == nullptr; }))
        << "the instance kept its editor";
}

} // namespace host_safety_test
