// Each of the five plug-ins in a host built on JUCE's own hosting that runs in a locale with a decimal comma. The
// host's locale belongs to the host: no step (creating an instance, getting and setting its state, opening and
// closing its editor, unloading) may change it. And the state a plug-in saves there is byte for byte the one it
// saves in a host that runs in "C".

#include "hosted_plug_ins.h"

#include "support/decimal_comma_locale.h"
#include "support/message_loop.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale.h>
#include <memory>
#include <string>

namespace host_safety_test
{
namespace
{

using kx4::testing::DecimalCommaLocale;
using kx4::testing::PumpUntil;

std::string ProcessLocale()
{
    const char* name = setlocale(LC_ALL, nullptr);
    return name != nullptr ? name : "(none)";
}

std::string StateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    return std::string(static_cast<const char*>(state.getData()), state.getSize());
}

class HostLocale : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override
    {
        if (!comma_.WhyNot().empty())
            GTEST_SKIP() << comma_.WhyNot();
        kx4::testing::IgnoreXErrors();
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
        ASSERT_NE(setlocale(LC_ALL, DecimalCommaLocale::kName), nullptr);
    }

    void TearDown() override { setlocale(LC_ALL, "C"); }

    DecimalCommaLocale comma_;
};

/** A host session in the comma locale on the message thread, with an instance made in "C" for the reference state;
    JUCE's shutdown at the end unloads the plug-in library. */
void HostOneSession(const PlugIn& plugIn)
{
    const std::string host = DecimalCommaLocale::kName;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto format = FormatOf(plugIn);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, plugIn.path);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(ProcessLocale(), host) << "after the scan";

    juce::String error;
    auto instance = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(instance, nullptr) << error;
    instance->prepareToPlay(kRate, kBlock);
    EXPECT_EQ(ProcessLocale(), host) << "after an instance was made";

    const std::string state = StateOf(*instance);
    EXPECT_EQ(ProcessLocale(), host) << "after the state was asked for";

    // The same plug-in's state in a host that runs in "C".
    ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
    auto reference = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(reference, nullptr) << error;
    reference->prepareToPlay(kRate, kBlock);
    const std::string inC = StateOf(*reference);
    reference->releaseResources();
    reference.reset();
    ASSERT_NE(setlocale(LC_ALL, host.c_str()), nullptr);

    ASSERT_FALSE(inC.empty());
    EXPECT_EQ(state, inC) << "the state made in " << host << " differs from the one made in C";

    instance->setStateInformation(inC.data(), static_cast<int>(inC.size()));
    EXPECT_EQ(ProcessLocale(), host) << "after the state was set";
    EXPECT_EQ(StateOf(*instance), inC) << "the state set in " << host << " did not come back as it was";

    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);
    EXPECT_TRUE(PumpUntil([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    EXPECT_EQ(ProcessLocale(), host) << "with the editor open";
    editor.reset();
    EXPECT_TRUE(PumpUntil([&] { return instance->getActiveEditor() == nullptr; }));
    EXPECT_EQ(ProcessLocale(), host) << "after the editor closed";

    instance->releaseResources();
    instance.reset();
    EXPECT_EQ(ProcessLocale(), host) << "after the instance was deleted";
}

TEST_P(HostLocale, PlugInKeepsTheHostsLocaleAndSavesTheSameStateAsInC)
{
    HostOneSession(GetParam());
    EXPECT_EQ(ProcessLocale(), DecimalCommaLocale::kName) << "after the plug-in was unloaded";
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, HostLocale, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
