// A plug-in starts no process in its host. Each of the five plug-ins (both VST2 libraries, both VST3 bundles, the
// VST2 proxy) in a host built on JUCE's own hosting, on a display set up as a desktop without a settings daemon: a
// window manager's work area, no XSETTINGS manager, and gsettings installed (the test command installs it). The host
// counts every process started in it during each step of a session, and every step starts none: a child forked
// from a host could hang on a lock that another of its threads held, and the fork itself copies every page table of
// a host that locks its memory.
//
// And the framework's X windowing, which the host and every plug-in carry, finds the desktop's dark mode through
// the display's XSETTINGS manager alone, without a process.

#include "hosted_plug_ins.h"
#include "process_watch.h"
#include "x_settings_owner.h"

#include "support/message_loop.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host_safety_test
{
namespace
{

using kx4::testing::Pump;
using kx4::testing::TakeProcessStarts;

/** Long enough for what a step leaves to the message loop (timers, posted calls) to run within that step. */
constexpr int kSettleMs = 200;

/** Sets the display up as a desktop whose settings daemon is not running, and makes sure every process start of
    the program is counted. */
void UseDesktopWithoutSettingsDaemon()
{
    if (kx4::testing::XSettingsOnDefaultScreen() == kx4::testing::XSettings::noDisplay)
        GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";
    ASSERT_TRUE(kx4::testing::PublishWorkArea());
    ASSERT_TRUE(kx4::testing::ProcessStartsAreWatched())
        << "the program's own process-starting functions are not the ones libraries call";
    kx4::testing::IgnoreXErrors();
    TakeProcessStarts();
}

/** The processes each step of a session started, in the order of the steps. */
class StepStarts
{
public:
    void After(const char* step) { steps_.emplace_back(step, TakeProcessStarts()); }

    /** After a step that leaves work to the message loop. */
    void AfterSettling(const char* step)
    {
        Pump(kSettleMs);
        After(step);
    }

    /** One line for each step: its name and what it started ("none" for nothing). */
    std::string Table() const
    {
        std::string table;
        for (const auto& [step, started] : steps_)
            table += "  " + step + ": " + (started.empty() ? "none" : started) + "\n";
        return table;
    }

    bool AnyStarted() const
    {
        return std::any_of(steps_.begin(), steps_.end(), [](const auto& step) { return !step.second.empty(); });
    }

private:
    std::vector<std::pair<std::string, std::string>> steps_;
};

void Process(juce::AudioPluginInstance& instance)
{
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(std::max(channels, 1), kBlock);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        instance.processBlock(buffer, midi);
        midi.clear();
    }
}

/** A host session on the message thread, each step counted apart; JUCE's shutdown at the end unloads the plug-in
    library. The host's own windowing is made before the first step, so that what the steps count is the
    plug-in's. */
void HostOneSession(const PlugIn& plugIn, StepStarts& steps)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Desktop::getInstance().getDisplays();
    Pump(kSettleMs);
    TakeProcessStarts();

    const auto format = FormatOf(plugIn);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, plugIn.path);
    ASSERT_EQ(types.size(), 1);
    steps.AfterSettling("load (scan)");

    juce::String error;
    auto instance = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(instance, nullptr) << error;
    steps.AfterSettling("create");

    instance->prepareToPlay(kRate, kBlock);
    steps.AfterSettling("resume");

    Process(*instance);
    steps.After("process");

    juce::MemoryBlock state;
    instance->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);
    steps.AfterSettling("save state");

    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    steps.AfterSettling("restore state");

    auto editor = OpenEditor(*instance);
    ASSERT_NE(editor, nullptr);
    steps.AfterSettling("open editor");

    CloseEditor(*instance, editor);
    steps.AfterSettling("close editor");

    instance->releaseResources();
    instance.reset();
    steps.AfterSettling("close");
}

class PlugInProcesses : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override
    {
        UseDesktopWithoutSettingsDaemon();
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    }
};

TEST_P(PlugInProcesses, NoStepStartsAProcess)
{
    StepStarts steps;
    HostOneSession(GetParam(), steps);
    steps.After("unload");
    if (HasFatalFailure())
        return;
    std::printf("processes %s started in each step:\n%s", GetParam().name, steps.Table().c_str());
    EXPECT_FALSE(steps.AnyStarted()) << GetParam().name
                                     << " started processes in its host (the table above; stderr shows where)";
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, PlugInProcesses, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

/** What the display's XSETTINGS manager publishes as the desktop's theme (none: no manager), and whether the
    framework then takes the desktop for dark. */
struct Theme
{
    const char* name;
    const char* published;
    bool dark;
};

void PrintTo(const Theme& theme, std::ostream* out)
{
    *out << theme.name;
}

class DesktopTheme : public ::testing::TestWithParam<Theme>
{
protected:
    void SetUp() override { UseDesktopWithoutSettingsDaemon(); }
};

TEST_P(DesktopTheme, DarkModeAndDisplaysComeWithoutAProcess)
{
    const Theme& theme = GetParam();
    std::unique_ptr<kx4::testing::XSettingsManager> manager;
    if (theme.published != nullptr)
    {
        manager = std::make_unique<kx4::testing::XSettingsManager>(
            std::vector<std::pair<std::string, std::string>>{{"Net/ThemeName", theme.published}});
        ASSERT_TRUE(manager->Owns());
    }
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto& desktop = juce::Desktop::getInstance();
        EXPECT_NE(desktop.getDisplays().getPrimaryDisplay(), nullptr);
        EXPECT_EQ(desktop.isDarkModeActive(), theme.dark);
        Pump(kSettleMs);
    }
    EXPECT_EQ(TakeProcessStarts(), "");
}

const Theme kThemes[] = {
    {"no_settings_daemon", nullptr, false},
    {"dark_theme", "Adwaita-dark", true},
    {"black_theme", "HighContrastBlack", true},
    {"light_theme", "Adwaita", false},
};

INSTANTIATE_TEST_SUITE_P(EachTheme, DesktopTheme, ::testing::ValuesIn(kThemes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
