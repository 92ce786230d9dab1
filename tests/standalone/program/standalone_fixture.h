#pragma once

// What the standalone program's tests share: JUCE with a display, a settings folder of their own, a JACK server of
// their own (jackd's dummy driver, so no sound card is needed), and a main window content that watches the audio
// the engine renders.

#include "platform/vst2/vst2_types.h"
#include "standalone/main_content_component.h"
#include "standalone/main_window.h"
#include "wait_watch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orx
{
class LuaComponent;
class TreeView;
}

namespace juce
{
class OrxTreeViewItem;
}

namespace kx4::testing
{
class XDesktop;
}

namespace standalone_test
{

/** Settings that start the program on the silent "Offline" device, so no dialog opens at start. */
inline constexpr const char* kOfflineSettings = R"({"version": "0.0.1", "midi": {},
    "audio": {"audio_device": "Offline", "audio_output": "Offline", "sampling_rate": 48000, "buffer_size": 256}})";

/** Runs a chunk on the editor's state; its first result as text. */
std::string RunLua(orx::LuaComponent& editor, const std::string& chunk);

using MainWindow = AudioAppExampleApplication::MainWindow;

/** Sets an environment variable for its lifetime and restores the old value afterwards. */
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();

private:
    std::string name_;
    std::optional<std::string> old_;
};

/** A JACK server on a name of its own with the dummy driver: 48 kHz, 256-frame periods, no capture ports and the
    given number of playback ports; none at all for 0, so the name leads nowhere. Stopped (and waited for) on
    destruction. */
class JackServer
{
public:
    explicit JackServer(int playbackChannels);
    ~JackServer();

    bool isRunning() const noexcept { return running_; }
    const std::string& name() const noexcept { return name_; }

    /** Ends the server, as a musician quitting JACK does, and waits until it is gone. */
    void stop();
    /** Starts it again on the same name and ports; answers whether it runs. */
    bool startAgain();

private:
    void start(int playbackChannels);

    std::string name_;
    int playbackChannels_ = 0;
    pid_t pid_ = -1;
    bool running_ = false;
};

/** A new folder of the test's own in the temporary folder, removed with all it holds when it goes. */
class OwnFolder
{
public:
    explicit OwnFolder(const char* prefix)
        : folder_(juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile(prefix, "", false))
    {
        folder_.createDirectory();
    }
    ~OwnFolder() { folder_.deleteRecursively(); }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    const juce::File& get() const noexcept { return folder_; }
    std::string path() const { return folder_.getFullPathName().toStdString(); }

private:
    juce::File folder_;
};

/** The program's content, also keeping count of the blocks it renders and of what they hold. Its save dialog is
    the framework's browser, which the tests drive, unless a test asks for the desktop's (a stand-in on PATH): a
    zenity or kdialog on the machine changes nothing. */
class ProbedContent : public MainContentComponent
{
public:
    ProbedContent() : MainContentComponent(StatusBar::hidden) {}

    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;
    bool UsesDesktopFileDialog() const override { return desktopFileDialog; }

    std::atomic<bool> desktopFileDialog{false};

    std::atomic<int> blocks{0};
    std::atomic<int> channels{-1};
    std::atomic<float> peak{0.0f};
    std::atomic<bool> nonFinite{false};
};

/** Tells the watches over the waits, ten times a second, that the message loop turns: a wait that runs a nested
    loop (a modal dialog the test answers) is not stuck while it does. */
class MessageLoopBeat final : private juce::Timer
{
public:
    MessageLoopBeat() { startTimer(100); }
    ~MessageLoopBeat() override { stopTimer(); }

private:
    void timerCallback() override { MessageLoopTurned(); }
};

/** JUCE's GUI, harmless X errors ignored, and the settings, the scripts and the JACK server the program uses.
    A test that hangs prints every thread's stack and fails: a wait on the message loop once the loop has stood
    still for a while past the wait's time (a message of the program that never returns), anything else before
    ctest's timeout. */
class StandaloneFixture : public ::testing::Test
{
public:
    /** Runs the message loop until `done` holds or the time is up; answers `done()`. */
    static bool pumpUntil(const std::function<bool()>& done, int milliseconds = 10000);
    static void pump(int milliseconds);

    /** How long a test may take, set up and taken down included, before it counts as hung: well inside ctest's
        timeout, so that the stacks are printed before it ends the run. */
    static constexpr int kHungTestMilliseconds = 240000;

protected:
    explicit StandaloneFixture(int playbackChannels = 2);
    ~StandaloneFixture() override;

    /** First made, last gone: it watches every other part's making and ending too. */
    WaitWatch wholeTest{"the test as a whole", kHungTestMilliseconds, 0};

    /** A main window around a ProbedContent. */
    std::unique_ptr<MainWindow> openWindow();
    ProbedContent& content(MainWindow& window) { return static_cast<ProbedContent&>(window.getContent()); }

    /** The open "Setup" dialog, null when none is open. */
    static juce::DialogWindow* findSetupDialog();

    juce::File settingsFile() const;

    juce::ScopedJuceInitialiser_GUI gui;
    MessageLoopBeat loopBeat;
    juce::TemporaryFile configFolder;
    ScopedEnvironment config;
    ScopedEnvironment scripts;
    JackServer jack;
    ScopedEnvironment jackServerName;
    ScopedEnvironment noReservation;
    /** An ALSA without sound cards or outputs, whatever the machine has: a start on the saved Offline device asks
        ALSA whether it could play, and the machine's answer would open the Setup dialog in some tests only. */
    ScopedEnvironment noAlsaOutputs;
    /** The user's state folder, the test's own: the copies of unsaved changes one test leaves are offered to no
        other, nor to the user. */
    OwnFolder stateFolder{"kx4_state"};
    ScopedEnvironment state{"XDG_STATE_HOME", stateFolder.path()};
};

/** The program's scripted editor: the widest live Lua component on screen. */
orx::LuaComponent* Editor();

/** The running patch as the engine saves it. */
std::string Patch(AEffect* effect);

/** The integers of a comma-separated text, as the tests' Lua snippets answer them. */
std::vector<int> Numbers(const std::string& text);

/** The Setup dialog's combo box that follows the label with that text; null when there is none. */
juce::ComboBox* BoxAfter(juce::Component& form, const juce::String& label);

/** The visible text that stands above the first drop-down of the Setup dialog's form: what it says at its top. */
juce::String TopLine(juce::Component& form);

/** The lines of what the program printed that speak of JACK. */
juce::StringArray JackLines(const std::string& printed);

/** Selects the item with that text as a click would (listeners told at once); false when the box has none. */
bool Choose(juce::ComboBox& box, const juce::String& text);

/** Where a component is on the screen, in the server's pixels: its window where the server has it (a window
    manager may have moved it), the component's area in it at the window's scale (the desktop's, and the display's
    own). A point inside it is that area's position plus the point times the same scale. */
juce::Rectangle<int> OnScreen(const kx4::testing::XDesktop& x, juce::Component& component);

/** The server's pixels to one unit of the component's window: the desktop's scale and the display's own. */
float ScreenScale(juce::Component& component);

/** The open patch browser's window, null when none is open. */
juce::DialogWindow* OpenPatchWindow();

/** The first tree view inside the component (itself included), or null. */
orx::TreeView* TreeViewIn(juce::Component& component);

/** The tree's row showing that text, or null when no row shows it. */
juce::OrxTreeViewItem* RowWithText(orx::TreeView& view, const juce::String& text);

} // namespace standalone_test
