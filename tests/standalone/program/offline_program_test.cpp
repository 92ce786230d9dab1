// The program on a machine with neither a sound card nor a JACK server: the "Offline" device is chosen in the set-up
// dialog, plays the Init patch from MIDI, is saved, and the next start takes it (with a rate and size of its own)
// from the settings file.

#include "standalone_fixture.h"

#include "standalone/offline_audio_device.h"
#include "standalone/setup_menu.h"
#include "support/screenshot.h"

#include <sstream>

namespace standalone_test
{
namespace
{

/** A fixture without a JACK server, and without one started behind the test's back. */
class StandaloneOffline : public StandaloneFixture
{
protected:
    StandaloneOffline() : StandaloneFixture(0), noAutostart("JACK_NO_START_SERVER", "1") {}

    ScopedEnvironment noAutostart;
};

orx::OfflineAudioIODevice* OfflineDevice(MainWindow& window)
{
    return dynamic_cast<orx::OfflineAudioIODevice*>(
        window.getContent().getAudioMidiSetup().getDeviceManager().getCurrentAudioDevice());
}

bool PlaysOffline(MainWindow& window)
{
    orx::OfflineAudioIODevice* device = OfflineDevice(window);
    return device != nullptr && device->getRenderedFrames() > 20 * device->getCurrentBufferSizeSamples();
}

/** The loudest sample the device captures over the next `milliseconds`. */
float CapturedPeakOver(orx::OfflineAudioIODevice& device, int milliseconds)
{
    StandaloneFixture::pump(50); // blocks already on their way
    device.resetCapture();
    const std::int64_t start = device.getRenderedFrames();
    StandaloneFixture::pump(milliseconds);
    EXPECT_GT(device.getRenderedFrames(), start) << "the device stopped";
    return device.getCapturedPeak();
}

/** Silent before the note, heard while it is held. */
void ExpectTheInitPatchPlaysANote(MainWindow& window)
{
    orx::OfflineAudioIODevice* device = OfflineDevice(window);
    ASSERT_NE(device, nullptr);
    MainContentComponent& host = window.getContent();
    EXPECT_EQ(CapturedPeakOver(*device, 300), 0.0f);
    host.handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 60, 1.0f));
    EXPECT_GT(CapturedPeakOver(*device, 400), 0.01f);
    host.handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOff(1, 60));
    StandaloneFixture::pump(100);
    EXPECT_FALSE(device->hasCapturedNonFinite());
    EXPECT_EQ(host.getDroppedMidiMessageCount(), 0u);
}

juce::ComboBox* DeviceTypeBox(juce::Component& menu)
{
    for (juce::Component* child : menu.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            return box;
    return nullptr;
}

TEST_F(StandaloneOffline, ChosenInSetupItPlaysFromMidiAndTheNextStartTakesItFromTheFile)
{
    ASSERT_FALSE(settingsFile().exists());
    testing::internal::CaptureStderr(); // "No audio device could be opened"
    auto window = openWindow();
    testing::internal::GetCapturedStderr();

    juce::DialogWindow* dialog = findSetupDialog();
    ASSERT_NE(dialog, nullptr);
    auto* menu = dynamic_cast<orx::SetupMenu*>(dialog->getContentComponent());
    ASSERT_NE(menu, nullptr);
    juce::ComboBox* types = DeviceTypeBox(*menu);
    ASSERT_NE(types, nullptr);
    int offlineId = 0;
    for (int i = 0; i < types->getNumItems(); ++i)
        if (types->getItemText(i) == orx::kOfflineDeviceTypeName)
            offlineId = types->getItemId(i);
    ASSERT_NE(offlineId, 0) << "the dialog does not offer the Offline device";
    types->setSelectedId(offlineId, juce::sendNotificationSync);

    ASSERT_TRUE(pumpUntil([&] { return PlaysOffline(*window); }));
    pump(300); // the panel follows the device manager's change messages
    EXPECT_EQ(types->getText(), orx::kOfflineDeviceTypeName);
    EXPECT_EQ(window->getContent().getAudioMidiSetup().getOutputPairNames(), std::vector<std::string>{"1/2"});
    kx4::testing::ShootComponent(*menu, "standalone/setup_dialog_offline.png", 1.0f);

    ExpectTheInitPatchPlaysANote(*window);

    // Close takes what plays: Offline was what the box showed already, so choosing it again changed nothing.
    juce::Button* close = nullptr;
    for (juce::Component* child : menu->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == "Close")
            close = button;
    ASSERT_NE(close, nullptr);
    close->triggerClick();
    ASSERT_TRUE(pumpUntil([] { return findSetupDialog() == nullptr; }, 3000));
    window.reset();

    std::ostringstream errors;
    orx::StandaloneSettingsRead read = orx::readStandaloneSettingsFile(settingsFile(), errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(read.settings.audioDevice, "Offline");
    EXPECT_EQ(read.settings.audioOutput, "Offline");
    EXPECT_EQ(read.settings.sampleRate, 48000.0);
    EXPECT_EQ(read.settings.bufferSize, 256);
    EXPECT_EQ(read.settings.outputChannelIndex, 0);

    // A file naming the device with a rate and size of its own: no dialog, and the device plays at them.
    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), R"({"version": "0.0.1", "midi": {},
        "audio": {"audio_device": "Offline", "audio_output": "Offline", "sampling_rate": 96000,
                  "buffer_size": 128, "output_channel_index": 0}})"));
    auto again = openWindow();
    ASSERT_TRUE(pumpUntil([&] { return PlaysOffline(*again); }));
    EXPECT_EQ(findSetupDialog(), nullptr);
    EXPECT_EQ(OfflineDevice(*again)->getCurrentSampleRate(), 96000.0);
    EXPECT_EQ(OfflineDevice(*again)->getCurrentBufferSizeSamples(), 128);
    ExpectTheInitPatchPlaysANote(*again);
    again.reset();

    read = orx::readStandaloneSettingsFile(settingsFile(), errors);
    EXPECT_EQ(read.settings.audioDevice, "Offline");
    EXPECT_EQ(read.settings.sampleRate, 96000.0);
    EXPECT_EQ(read.settings.bufferSize, 128);
}

} // namespace
} // namespace standalone_test
