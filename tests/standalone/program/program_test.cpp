// The program as a musician meets it, on a JACK server of the test's own: the first start opens the set-up dialog,
// choosing JACK makes the engine play, MIDI reaches it, closing writes the settings and the next start takes them.

#include "standalone_fixture.h"

#include "core/standalone_flag.h"
#include "platform/vst2/vst2_opcodes.h"
#include "standalone/in_process_engine.h"
#include "standalone/setup_menu.h"
#include "support/screenshot.h"

#include <sstream>

namespace standalone_test
{
namespace
{

/** A patch whose keyboard plays a VCO through a VCA opened by the gate, to both output channels. */
const char* const kKeyboardVoice = R"({
  connections = {
    {100000001,"outPitch",200000001,"inModularPitch",0,},
    {100000001,"outGate",200000002,"inAmplitude1",0,},
    {200000001,"outAudio",200000002,"inSignal1",0,},
    {200000002,"outSignal1",100000002,"inAudio1",0,},
    {200000002,"outSignal1",100000002,"inAudio2",0,},
  },
  racks = {
    {
      contents = {
        {"Module","MasterMidiToCV",1,100000001,"Mono Keyboard",{},{},{},"",},
        {"Module","StereoAudioOut",2,100000002,"Output",{},{},{},"",},
      },
      size = 0,
    },
    {
      contents = {
        {"Module","CompactVCO",1,200000001,"VCO",{},{},{},"",},
        {"Module","VCA2Ch",1,200000002,"VCA",{},{},{},"",},
      },
      size = 1,
    },
  },
  version = "{\n  1,\n  \"Voltarium KX-4\",\n  \"2.0.2\",\n}",
})";

/** The first combo box of the panel, which offers the device types. */
juce::ComboBox* DeviceTypeBox(juce::Component& menu)
{
    for (juce::Component* child : menu.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            return box;
    return nullptr;
}

/** The output ports of the named JACK server's clients, one a line, as jack_lsp lists them. */
std::string JackPorts(const std::string& server)
{
    juce::ChildProcess lsp;
    if (!lsp.start(juce::StringArray{"jack_lsp", "-s", server}))
        return "<jack_lsp did not start>";
    const juce::String all = lsp.readAllProcessOutput();
    juce::StringArray own;
    for (const juce::String& line : juce::StringArray::fromLines(all))
        if (!line.startsWith("system:") && line.isNotEmpty())
            own.add(line);
    return own.joinIntoString("\n").toStdString();
}

/** The loudest sample the engine renders over the next `milliseconds`. */
float PeakOver(ProbedContent& content, int milliseconds)
{
    StandaloneFixture::pump(50); // blocks already on their way
    content.peak = 0.0f;
    const int start = content.blocks.load();
    StandaloneFixture::pump(milliseconds);
    EXPECT_GT(content.blocks.load(), start) << "the device stopped";
    return content.peak.load();
}

class StandaloneProgram : public StandaloneFixture
{};

TEST_F(StandaloneProgram, FirstStartOpensSetupJackPlaysTheEngineAndTheSettingsComeBack)
{
    ASSERT_TRUE(jack.isRunning()) << "jackd (package jackd2) could not be started";
    ASSERT_FALSE(settingsFile().exists());

    auto window = openWindow();
    ProbedContent& host = content(*window);
    ASSERT_NE(host.getEffect(), nullptr);
    EXPECT_TRUE(Voltarium::IsStandaloneFlagSet()); // the engine recognised the program's product string
    EXPECT_EQ(orx::StandaloneInterface::Slot().load(), static_cast<orx::StandaloneInterface::Standalone*>(&host));
    EXPECT_EQ(host.getStatusBarHeight(), 0); // the delivered program shows no status bar
    EXPECT_EQ(window->getContentComponent(), &host);
    EXPECT_EQ(window->getName(), juce::String::fromUTF8("Init \xE2\x80\x94 Voltarium KX-4")); // names the patch

    // No settings file: the set-up dialog is open at once, modal, with the panel.
    juce::DialogWindow* dialog = findSetupDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    auto* menu = dynamic_cast<orx::SetupMenu*>(dialog->getContentComponent());
    ASSERT_NE(menu, nullptr);

    // The device opened by default plays (JACK here, or a system device before it): nothing is chosen yet, but
    // the line at the top follows what plays, so it says nothing more; only Offline is said to be silent.
    juce::AudioDeviceManager& devices = host.getAudioMidiSetup().getDeviceManager();
    ASSERT_TRUE(pumpUntil([&] { return devices.getCurrentAudioDevice() != nullptr; }));
    pump(200);
    if (devices.getCurrentAudioDeviceType() == "Offline")
        EXPECT_TRUE(TopLine(*menu).startsWith("Offline plays")) << TopLine(*menu);
    else
        EXPECT_EQ(TopLine(*menu), "") << devices.getCurrentAudioDeviceType();

    juce::ComboBox* types = DeviceTypeBox(*menu);
    ASSERT_NE(types, nullptr);
    ASSERT_TRUE(Choose(*types, "JACK"));
    ASSERT_TRUE(pumpUntil([&] { return devices.getCurrentAudioDeviceType() == "JACK" && host.blocks > 20; }))
        << "type " << devices.getCurrentAudioDeviceType() << ", " << host.blocks << " blocks";
    // The choice of output follows the type's first opening, and may reopen the device a moment after its first
    // blocks (later still on a loaded machine).
    pumpUntil([&] { return host.channels.load() == 2; }, 5000);
    EXPECT_EQ(host.channels.load(), 2);
    EXPECT_EQ(types->getText(), "JACK");
    pump(300); // the panel follows the device manager's change messages
    kx4::testing::ShootComponent(*menu, "standalone/setup_dialog.png", 1.0f);

    // Other JACK programs see the product's name.
    EXPECT_EQ(JackPorts(jack.name()).find("Voltarium KX-4:"), 0u) << JackPorts(jack.name());

    // A first start plays the Init patch: silent until a note, then the note is heard.
    EXPECT_EQ(PeakOver(host, 300), 0.0f);
    host.handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 60, 1.0f));
    EXPECT_GT(PeakOver(host, 400), 0.01f);
    host.handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOff(1, 60));
    pump(300);

    // A patch with a voice, loaded as the engine's state: the note is heard on both channels.
    std::string patch = kKeyboardVoice;
    ASSERT_NE(orx::dispatch(host.getEffect(), effSetChunk, 0, static_cast<VstIntPtr>(patch.size()), patch.data()), 0);
    const float before = PeakOver(host, 300);
    host.handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 60, 1.0f));
    const float during = PeakOver(host, 400);
    EXPECT_GT(during, 0.01f);
    EXPECT_GT(during, 4.0f * before);
    EXPECT_FALSE(host.nonFinite.load());
    EXPECT_EQ(host.getDroppedMidiMessageCount(), 0u);

    kx4::testing::ShootComponent(*window, "standalone/main_window.png", 1.0f);
    // The engine's editor is a window of its own embedded in the main window, so a snapshot of the main window
    // cannot show it: shoot the editor's own desktop window as well.
    juce::Component* editor = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        juce::Component* candidate = juce::Desktop::getInstance().getComponent(i);
        if (candidate != window.get() && candidate != dialog && candidate->getWidth() >= 400)
            editor = candidate;
    }
    ASSERT_NE(editor, nullptr);
    kx4::testing::ShootComponent(*editor, "standalone/main_window_editor.png", 1.0f);

    dialog->exitModalState(0);
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));

    // The scripted editor opens it again through the published interface.
    orx::StandaloneInterface::Slot().load()->OpenAudioAndMidiSetup();
    dialog = findSetupDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->exitModalState(0);
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));

    // Closing writes the settings.
    window.reset();
    ASSERT_TRUE(settingsFile().existsAsFile());
    std::ostringstream errors;
    const orx::StandaloneSettingsRead read = orx::readStandaloneSettingsFile(settingsFile(), errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(read.settings.audioDevice, "JACK");
    EXPECT_EQ(read.settings.audioOutput, "system");
    EXPECT_EQ(read.settings.sampleRate, 48000.0);
    EXPECT_EQ(read.settings.bufferSize, 256);
    EXPECT_EQ(read.settings.outputChannelIndex, 0);

    // The next start reads them back: no message, no dialog, JACK playing.
    testing::internal::CaptureStderr();
    auto again = openWindow();
    const bool playing = pumpUntil([&] {
        return again->getContent().getAudioMidiSetup().getDeviceManager().getCurrentAudioDeviceType() == "JACK" &&
               content(*again).blocks > 20;
    });
    const std::string captured = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(playing);
    EXPECT_TRUE(again->getContent().getAudioMidiSetup().isSettingsLoaded());
    EXPECT_EQ(findSetupDialog(), nullptr);
    EXPECT_EQ(captured.find("Error in standalone settings"), std::string::npos) << captured;
    again.reset();
    EXPECT_EQ(orx::StandaloneInterface::Slot().load(), nullptr);
}

// A start while the saved JACK server is down opens the dialog, with its lists scanned afresh, and the file keeps
// the saved device.
TEST_F(StandaloneProgram, AStartWithTheSavedDeviceMissingOpensSetupAndKeepsTheSavedChoice)
{
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), R"({"version": "0.0.1", "midi": {},
        "audio": {"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000, "buffer_size": 256}})"));
    ScopedEnvironment noServer("JACK_DEFAULT_SERVER", "voltarium-no-such-server");

    testing::internal::CaptureStderr();
    auto window = openWindow();
    const bool opened = pumpUntil([] { return findSetupDialog() != nullptr; }, 5000);
    const std::string captured = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << captured;
    EXPECT_NE(captured.find("could not be opened"), std::string::npos) << captured;

    // The dialog itself says why it opened, above the lists.
    juce::DialogWindow* dialog = findSetupDialog();
    pump(400);
    juce::String shown;
    for (juce::Component* child : dialog->getContentComponent()->getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isVisible())
            shown << label->getText() << "\n";
    EXPECT_TRUE(shown.contains("The saved audio device \"system\" (JACK) could not be opened")) << shown;
    EXPECT_TRUE(shown.contains("Is the JACK server running?")) << shown;
    kx4::testing::SaveScreenshot(dialog->createComponentSnapshot(dialog->getLocalBounds()),
                                       "standalone/setup_missing_device.png");

    findSetupDialog()->exitModalState(0);
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    window.reset();

    std::ostringstream errors;
    const orx::StandaloneSettingsRead read = orx::readStandaloneSettingsFile(settingsFile(), errors);
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(read.settings.audioDevice, "JACK");
    EXPECT_EQ(read.settings.audioOutput, "system");
    EXPECT_EQ(read.settings.sampleRate, 48000.0);
    EXPECT_EQ(read.settings.bufferSize, 256);
}

// A start on the saved Offline device while a JACK server runs would be silent without a word: it opens the dialog,
// which says that JACK offers an output, and so does the terminal. A close keeps Offline, which the user chose.
TEST_F(StandaloneProgram, AStartOnTheSavedOfflineDeviceSaysThatJackOffersAnOutput)
{
    ASSERT_TRUE(jack.isRunning()) << "jackd (package jackd2) could not be started";
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));

    testing::internal::CaptureStderr();
    auto window = openWindow();
    const bool opened = pumpUntil([] { return findSetupDialog() != nullptr; }, 5000);
    const std::string captured = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << "a silent start with nothing said; " << captured;
    EXPECT_NE(captured.find("Offline is saved, so the program plays without sound, though JACK offers an output now"),
              std::string::npos)
        << captured;
    EXPECT_EQ(window->getContent().getAudioMidiSetup().getDeviceManager().getCurrentAudioDeviceType(), "Offline");
    auto* form = dynamic_cast<orx::SetupMenu*>(findSetupDialog()->getContentComponent());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return TopLine(*form).isNotEmpty(); }, 3000));
    EXPECT_TRUE(TopLine(*form).startsWith("Offline is saved")) << TopLine(*form);
    EXPECT_TRUE(TopLine(*form).contains("JACK offers an output now")) << TopLine(*form);
    pump(300);
    kx4::testing::SaveScreenshot(findSetupDialog()->createComponentSnapshot(findSetupDialog()->getLocalBounds()),
                                 "standalone/setup_offline_saved_jack_offered.png");

    findSetupDialog()->exitModalState(0);
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    window.reset();
    std::ostringstream errors;
    EXPECT_EQ(orx::readStandaloneSettingsFile(settingsFile(), errors).settings.audioDevice, "Offline");
}

// A device with one output channel: the engine's second channel goes to scratch, never past the device's list.
// One with three shows the single pair 1/2.
class StandaloneOddDevices : public StandaloneFixture, public ::testing::WithParamInterface<int>
{
protected:
    StandaloneOddDevices() : StandaloneFixture(GetParam()) {}
};

TEST_P(StandaloneOddDevices, PlayWithTheirOwnChannelCount)
{
    ASSERT_TRUE(jack.isRunning());
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), R"({"version": "0.0.1", "midi": {},
        "audio": {"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000, "buffer_size": 256}})"));

    auto window = openWindow();
    ProbedContent& host = content(*window);
    EXPECT_EQ(findSetupDialog(), nullptr);
    orx::AudioMidiSetup& setup = host.getAudioMidiSetup();
    ASSERT_TRUE(
        pumpUntil([&] { return setup.getDeviceManager().getCurrentAudioDeviceType() == "JACK" && host.blocks > 20; }));

    const int playback = GetParam();
    // The stored set-up may replace the device's first opening a moment after the first blocks.
    pumpUntil([&] { return host.channels.load() == std::min(playback, 2); }, 5000);
    EXPECT_EQ(host.channels.load(), std::min(playback, 2));
    EXPECT_EQ(setup.getOutputPairNames(), playback >= 2 ? std::vector<std::string>{"1/2"} : std::vector<std::string>{});
    EXPECT_FALSE(host.nonFinite.load());
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(PlaybackChannels, StandaloneOddDevices, ::testing::Values(1, 3));

} // namespace
} // namespace standalone_test
