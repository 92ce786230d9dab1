// The device choice as a new user makes it on a machine with neither a JACK server nor an ALSA MIDI sequencer: the
// Setup dialog says at its top why it opened and why a chosen family offers no output, the choice reaches the
// settings file when the dialog closes, no output that nobody chose is ever saved, and nothing is asked of the
// system over and over again.

#include "standalone_fixture.h"

#include "standalone/offline_audio_device.h"
#include "standalone/setup_menu.h"
#include "standalone/standalone_settings.h"
#include "support/screenshot.h"

#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>

namespace standalone_test
{
namespace
{

/** No JACK server, none started behind the test's back, and an ALSA configuration without a MIDI sequencer, so
    that a machine that has one answers as a machine without. */
class SetupChoice : public StandaloneFixture
{
protected:
    SetupChoice()
        : StandaloneFixture(0), noAutostart("JACK_NO_START_SERVER", "1"),
          alsaConfiguration("ALSA_CONFIG_PATH", alsaFile().getFullPathName().toStdString())
    {
        alsaFile().replaceWithText("# Nothing: no sound card and no sequencer.\n");
    }

    juce::File alsaFile() const { return configFolder.getFile().getChildFile("alsa.conf"); }

    /** Opens the program and waits for its Setup dialog. */
    std::unique_ptr<MainWindow> openWindowWithSetup()
    {
        auto window = openWindow();
        EXPECT_TRUE(pumpUntil([] { return findSetupDialog() != nullptr; }, 5000)) << "no Setup dialog";
        return window;
    }

    static orx::SetupMenu* Form()
    {
        juce::DialogWindow* dialog = findSetupDialog();
        return dialog == nullptr ? nullptr : dynamic_cast<orx::SetupMenu*>(dialog->getContentComponent());
    }

    static void CloseSetup()
    {
        ASSERT_NE(findSetupDialog(), nullptr);
        findSetupDialog()->exitModalState(0);
        ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    }

    orx::StandaloneSettingsRead readSettings() const
    {
        std::ostringstream errors;
        return orx::readStandaloneSettingsFile(settingsFile(), errors);
    }

    ScopedEnvironment noAutostart;
    ScopedEnvironment alsaConfiguration;
};

/** Whether the whole form, its top line included, fits in the dialog. */
bool FitsItsDialog(juce::Component& form)
{
    auto* dialog = form.findParentComponentOfClass<juce::DialogWindow>();
    return dialog != nullptr && dialog->getLocalArea(&form, form.getLocalBounds()).getBottom() <= dialog->getHeight();
}

/** The settings file's audio part never names a family without its output, nor an output without its family. */
void ExpectNoHalfChoice(const orx::StandaloneSettings& saved)
{
    EXPECT_EQ(saved.audioDevice.empty(), saved.audioOutput.empty())
        << "audio_device \"" << saved.audioDevice << "\", audio_output \"" << saved.audioOutput << "\"";
}

// With no settings file the dialog opens over the Init patch. Nothing but Offline opens by itself here, so the line
// at its top says that the program plays without sound and what to choose, and it stays while Offline plays
// unchosen; once a chosen device plays, the line goes.
TEST_F(SetupChoice, AFirstStartOnOfflineSaysItIsSilentAndWhatToChoose)
{
    ASSERT_FALSE(settingsFile().exists());
    testing::internal::CaptureStderr();
    auto window = openWindowWithSetup();
    testing::internal::GetCapturedStderr();
    orx::SetupMenu* form = Form();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return TopLine(*form).isNotEmpty(); }, 3000));
    EXPECT_EQ(window->getContent().getAudioMidiSetup().getDeviceManager().getCurrentAudioDeviceType(),
              orx::kOfflineDeviceTypeName);

    const juce::String said = TopLine(*form);
    EXPECT_TRUE(said.startsWith("Offline plays")) << said;
    for (const char* offered : {"without sound", "JACK", "ALSA"})
        EXPECT_TRUE(said.contains(offered)) << said;
    EXPECT_TRUE(FitsItsDialog(*form));
    pump(300); // the form showing what is in effect is no choice: the line stays
    EXPECT_EQ(TopLine(*form), said);
    kx4::testing::SaveScreenshot(findSetupDialog()->createComponentSnapshot(findSetupDialog()->getLocalBounds()),
                                 "standalone/setup_first_start.png");

    // Offline may be what plays already (re-choosing the item shown is no change), so JACK comes first.
    juce::ComboBox* types = BoxAfter(*form, "Audio Device");
    ASSERT_TRUE(Choose(*types, "JACK"));
    ASSERT_TRUE(pumpUntil([&] { return TopLine(*form).startsWith("JACK"); }, 3000)) << TopLine(*form);
    ASSERT_TRUE(Choose(*types, orx::kOfflineDeviceTypeName));
    EXPECT_TRUE(pumpUntil([&] { return TopLine(*form).isEmpty(); }, 3000)) << TopLine(*form);
    EXPECT_TRUE(FitsItsDialog(*form));
    CloseSetup();
    window.reset();
}

// A first start that chooses nothing saves no device: the Offline device that opened by itself, closed by Escape, is
// no choice, so the next start asks again instead of starting silent without a word.
TEST_F(SetupChoice, AFirstStartThatChoosesNothingSavesNoDeviceAndTheNextStartAsksAgain)
{
    for (const char* start : {"first", "second"})
    {
        SCOPED_TRACE(start);
        testing::internal::CaptureStderr();
        auto window = openWindowWithSetup();
        testing::internal::GetCapturedStderr();
        ASSERT_NE(Form(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return TopLine(*Form()).isNotEmpty(); }, 3000));
        EXPECT_TRUE(TopLine(*Form()).startsWith("Offline plays")) << TopLine(*Form());
        CloseSetup();
        window.reset();
        const orx::StandaloneSettings saved = readSettings().settings;
        EXPECT_EQ(saved.audioDevice, "") << "a device nobody chose was saved";
        ExpectNoHalfChoice(saved);
    }

    // The dialog's Close takes what plays, Offline included.
    auto window = openWindowWithSetup();
    ASSERT_NE(Form(), nullptr);
    juce::Button* close = nullptr;
    for (juce::Component* child : Form()->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == "Close")
            close = button;
    ASSERT_NE(close, nullptr);
    close->triggerClick();
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    window.reset();
    EXPECT_EQ(readSettings().settings.audioDevice, "Offline");
}

// Choosing JACK while no server runs: the dialog says at once why there is no output, and the file never holds
// JACK without an output. The next start asks again and says why.
TEST_F(SetupChoice, ChoosingJackWithoutItsServerSaysWhyAndSavesNoOutputNobodyChose)
{
    testing::internal::CaptureStderr();
    auto window = openWindowWithSetup();
    orx::SetupMenu* form = Form();
    ASSERT_NE(form, nullptr);
    juce::ComboBox* types = BoxAfter(*form, "Audio Device");
    ASSERT_NE(types, nullptr);
    ASSERT_TRUE(Choose(*types, "JACK"));
    const bool said = pumpUntil([&] { return TopLine(*form).contains("JACK server"); }, 3000);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(said) << TopLine(*form);

    const juce::String line = TopLine(*form);
    EXPECT_TRUE(line.startsWith("JACK offers no output")) << line;
    EXPECT_EQ(BoxAfter(*form, "Audio Output")->getNumItems(), 0);
    // JACK plays nothing: the box shows it faded and not ticked, so that choosing it again (a server started
    // since) is a choice.
    EXPECT_EQ(types->getSelectedId(), 0);
    EXPECT_EQ(types->getTextWhenNothingSelected(), "JACK");
    EXPECT_TRUE(FitsItsDialog(*form));
    pump(200);
    kx4::testing::SaveScreenshot(findSetupDialog()->createComponentSnapshot(findSetupDialog()->getLocalBounds()),
                                 "standalone/setup_jack_without_server.png");

    CloseSetup();
    window.reset();
    ExpectNoHalfChoice(readSettings().settings);

    // The next start opens the dialog again, with its reason.
    testing::internal::CaptureStderr();
    auto again = openWindowWithSetup();
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return TopLine(*Form()).isNotEmpty(); }, 3000)) << printed;
    CloseSetup();
    again.reset();
    ExpectNoHalfChoice(readSettings().settings);
}

/** A socket where the test's JACK server would have its own, listening but closed to everybody, and the test's
    thread without the right to pass over file permissions (root's, dropped while it lives): libjack finds a server
    that refuses it, as a user does a server of another user's. */
class RefusingServer
{
public:
    explicit RefusingServer(const std::string& serverName)
        : path_("/dev/shm/jack_" + serverName + "_" + std::to_string(getuid()) + "_0")
    {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
        listening_ = socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     listen(socket_, 4) == 0 && chmod(path_.c_str(), 0) == 0;
        // Capabilities belong to the thread: the message thread, which asks libjack, is this one.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, held_) == 0)
        {
            __user_cap_data_struct without[2] = {held_[0], held_[1]};
            without[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            dropped_ = syscall(SYS_capset, &header_, without) == 0;
        }
    }
    ~RefusingServer()
    {
        if (dropped_)
            syscall(SYS_capset, &header_, held_);
        if (socket_ >= 0)
            close(socket_);
        unlink(path_.c_str());
    }
    RefusingServer(const RefusingServer&) = delete;
    RefusingServer& operator=(const RefusingServer&) = delete;

    /** Whether the socket listens and the thread is refused it. */
    bool refuses() const
    {
        if (!listening_ || !dropped_)
            return false;
        const int probe = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
        const bool refused = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
                             errno == EACCES;
        close(probe);
        return refused;
    }

private:
    std::string path_;
    int socket_ = -1;
    bool listening_ = false;
    bool dropped_ = false;
    __user_cap_header_struct header_{};
    __user_cap_data_struct held_[2]{};
};

// A JACK server that runs but refuses the program (its socket closed to this user) is no missing server: the
// terminal and the dialog's top line give the system's reason, once, and none of libjack's lines is printed.
TEST_F(SetupChoice, AServerThatRefusesTheProgramIsToldWithItsReason)
{
    RefusingServer server(jack.name());
    if (!server.refuses())
        GTEST_SKIP() << "this machine lets the test neither drop its right over file permissions nor be refused";
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto window = openWindowWithSetup();
    orx::SetupMenu* form = Form();
    juce::String line;
    if (form != nullptr && Choose(*BoxAfter(*form, "Audio Device"), "JACK"))
    {
        pumpUntil([&] { return TopLine(*form).startsWith("JACK"); }, 3000);
        line = TopLine(*form);
    }
    if (findSetupDialog() != nullptr)
        CloseSetup();
    window.reset();
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_TRUE(line.startsWith("JACK offers no output: its server runs but refuses the connection "
                                "(Permission denied)."))
        << line;
    const juce::StringArray aboutJack = JackLines(printed);
    ASSERT_EQ(aboutJack.size(), 1) << printed;
    EXPECT_EQ(aboutJack[0], "The JACK server cannot be reached (Permission denied): JACK offers no output until it "
                            "can be.");
}

// A file that names no output (as an earlier version wrote after such a choice), or no device at all, opens the
// dialog at start with its reason at the top (the saved family's missing output while Offline plays in its place),
// and what is saved afterwards is no half choice either.
TEST_F(SetupChoice, ASavedChoiceWithoutAnOutputOpensSetupSayingWhy)
{
    struct Case
    {
        const char* device;
        const char* expected;
    };
    for (const Case& saved : {Case{"JACK", "No output of JACK"}, Case{"", "Offline plays"}})
    {
        SCOPED_TRACE(saved.device);
        ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), std::string(R"({"version": "0.0.1", "midi": {},
            "audio": {"audio_device": ")") + saved.device +
                                                                 R"(", "audio_output": "", "sampling_rate": 0,
            "buffer_size": 0}})"));
        testing::internal::CaptureStderr();
        auto window = openWindowWithSetup();
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_NE(Form(), nullptr) << printed;
        ASSERT_TRUE(pumpUntil([&] { return TopLine(*Form()).isNotEmpty(); }, 3000)) << printed;
        EXPECT_TRUE(TopLine(*Form()).contains(saved.expected)) << TopLine(*Form());
        EXPECT_TRUE(FitsItsDialog(*Form()));
        CloseSetup();
        window.reset();
        ExpectNoHalfChoice(readSettings().settings);
    }
}

// The choice reaches the file as the dialog closes, before any quit (a program killed later keeps it); a close
// without a change leaves the file alone, and every write replaces the file whole.
TEST_F(SetupChoice, TheChoiceIsWrittenWhenTheDialogClosesAndOnlyWhenItChanged)
{
    testing::internal::CaptureStderr();
    auto window = openWindowWithSetup();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(Choose(*BoxAfter(*Form(), "Audio Device"), orx::kOfflineDeviceTypeName));
    orx::AudioMidiSetup& setup = window->getContent().getAudioMidiSetup();
    ASSERT_TRUE(pumpUntil([&] { return setup.getDeviceManager().getCurrentAudioDevice() != nullptr; }));
    EXPECT_FALSE(settingsFile().exists()) << "written before the dialog closed";
    juce::Button* close = nullptr;
    for (juce::Component* child : Form()->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == "Close")
            close = button;
    ASSERT_NE(close, nullptr);
    close->triggerClick();
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));

    ASSERT_TRUE(pumpUntil([&] { return settingsFile().existsAsFile(); }, 3000)) << "not written as the dialog closed";
    orx::StandaloneSettingsRead read = readSettings();
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(read.settings.audioDevice, "Offline");
    EXPECT_EQ(read.settings.audioOutput, "Offline");
    EXPECT_EQ(read.settings.bufferSize, 256);
    const juce::int64 first = settingsFile().getFileIdentifier();

    // Opened and closed (by its title bar) without a change: the same file.
    window->getContent().showAudioMidiSetup();
    ASSERT_NE(findSetupDialog(), nullptr);
    findSetupDialog()->closeButtonPressed();
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    pump(300);
    EXPECT_EQ(settingsFile().getFileIdentifier(), first);

    // Another buffer size: a new file in its place, and nothing else beside it.
    window->getContent().showAudioMidiSetup();
    ASSERT_NE(Form(), nullptr);
    ASSERT_TRUE(Choose(*BoxAfter(*Form(), "Buffer Size"), "512"));
    ASSERT_TRUE(pumpUntil([&] { return setup.getBufferSize() == 512; }));
    CloseSetup();
    ASSERT_TRUE(pumpUntil([&] { return readSettings().settings.bufferSize == 512; }, 3000));
    EXPECT_NE(settingsFile().getFileIdentifier(), first);
    EXPECT_EQ(readSettings().settings.audioDevice, "Offline");
    EXPECT_EQ(settingsFile().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
    window.reset();
}

// A window closed while its Setup dialog is open takes the dialog along at once: the dialog's form works on the
// window's device settings (and leaves them as it goes), which go with the window.
TEST_F(SetupChoice, TheSetupDialogGoesWithItsWindow)
{
    testing::internal::CaptureStderr();
    auto window = openWindowWithSetup();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(findSetupDialog(), nullptr);
    window.reset();
    EXPECT_EQ(findSetupDialog(), nullptr) << "the dialog outlived the settings it shows";
    pump(200);
}

// Without a JACK server, libjack's own lines (five for every look at its devices) stay off the terminal: a start
// says once that no server runs, or, with a saved JACK output, only that the output could not be opened; opening
// the Setup dialog again adds nothing.
TEST_F(SetupChoice, AStartWithoutAJackServerSaysSoInOneLine)
{
    struct Case
    {
        const char* settings;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, "No JACK server is running"},
        {R"({"version": "0.0.1", "midi": {}, "audio": {"audio_device": "JACK", "audio_output": "system",
             "sampling_rate": 48000, "buffer_size": 256}})",
         "The saved audio device \"system\" (JACK) could not be opened"},
    };
    for (const Case& start : cases)
    {
        SCOPED_TRACE(start.line);
        if (start.settings != nullptr)
        {
            ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), start.settings));
        }
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        auto window = openWindowWithSetup();
        CloseSetup();
        window->getContent().showAudioMidiSetup();
        CloseSetup();
        window.reset();
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

        const juce::StringArray aboutJack = JackLines(printed);
        ASSERT_EQ(aboutJack.size(), 1) << printed;
        EXPECT_TRUE(aboutJack[0].startsWith(start.line)) << printed;
        EXPECT_FALSE(juce::String(printed).contains("Cannot connect")) << printed;
        settingsFile().deleteFile();
    }
}

// Without a sequencer the program says so once at most, and no device it does not play on is asked again and
// again: not while the first-start dialog is open, nor after Offline is chosen.
TEST_F(SetupChoice, WithoutASequencerNothingIsPolledAndTheMissingSequencerIsSaidOnceAtMost)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto window = openWindowWithSetup();
    orx::AudioMidiSetup& setup = window->getContent().getAudioMidiSetup();
    pump(2500); // MIDI inputs used to be looked for once a second
    ASSERT_NE(Form(), nullptr);
    ASSERT_TRUE(Choose(*BoxAfter(*Form(), "Audio Device"), orx::kOfflineDeviceTypeName));
    ASSERT_TRUE(pumpUntil([&] { return setup.getDeviceManager().getCurrentAudioDevice() != nullptr; }));
    CloseSetup();
    pump(2500);
    const bool polling = setup.isTimerRunning();
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    int sequencerLines = 0;
    for (const juce::String& line : juce::StringArray::fromLines(juce::String(printed)))
        if (line.containsIgnoreCase("seq") || line.containsIgnoreCase("MIDI"))
            ++sequencerLines;
    EXPECT_LE(sequencerLines, 1) << printed;
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_FALSE(polling);
    window.reset();
}

} // namespace
} // namespace standalone_test
