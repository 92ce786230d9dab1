// Each of the five plug-ins (both VST2 libraries, both VST3 bundles, the VST2 proxy) in a host built on JUCE's own
// hosting, on a display without an XSETTINGS manager (where the framework once ran gsettings through a child process
// whose pipe it closed twice): two instances, an editor opened and closed, everything unloaded. No close() in the process may fail with EBADF: such
// a close meant a descriptor that its caller no longer owned, and in a host that opens files on other threads it
// takes one of theirs.

#include "close_watch.h"
#include "hosted_plug_ins.h"
#include "x_settings_owner.h"

#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace host_safety_test
{
namespace
{


class PlugInInHost : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override
    {
        switch (kx4::testing::XSettingsOnDefaultScreen())
        {
        case kx4::testing::XSettings::noDisplay:
            GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";
        case kx4::testing::XSettings::managed:
            GTEST_SKIP() << "the display has an XSETTINGS manager, so the framework would not ask gsettings";
        case kx4::testing::XSettings::noManager:
            break;
        }
        ASSERT_TRUE(kx4::testing::ClosesAreWatched()) << "the program's close() is not the one libraries call";
        kx4::testing::TakeBadCloses();
        kx4::testing::IgnoreXErrors();
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    }
};

/** A host session on the message thread: scans, makes two instances, opens the first one's editor on the desktop
    and closes it again, then lets everything go; JUCE's shutdown at the end unloads the plug-in library. */
void HostOneSession(const PlugIn& plugIn)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto format = FormatOf(plugIn);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, plugIn.path);
    ASSERT_EQ(types.size(), 1);

    juce::String error;
    auto first = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(first, nullptr) << error;
    auto second = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(second, nullptr) << error;
    first->prepareToPlay(kRate, kBlock);
    second->prepareToPlay(kRate, kBlock);

    auto editor = OpenEditor(*first);
    ASSERT_NE(editor, nullptr);
    CloseEditor(*first, editor);

    first->releaseResources();
    second->releaseResources();
    first.reset();
    second.reset();
}

TEST_P(PlugInInHost, TwoInstancesAndAnEditorCloseNoDescriptorTheyDoNotOwn)
{
    HostOneSession(GetParam());
    if (HasFatalFailure())
        return;
    const auto bad = kx4::testing::TakeBadCloses();
    EXPECT_TRUE(bad.empty()) << bad.size() << " close() calls failed with EBADF, the first on descriptor "
                             << (bad.empty() ? -1 : bad.front()) << " (stderr shows where each came from)";
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, PlugInInHost, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
