#include "standalone/main_content_component.h"

#include "lua_host/gui/component/keep_unsaved_work.h"
#include "lua_host/gui/component/quit_question.h"
#include "platform/os/os_log.h"
#include "platform/vst2/vst2_opcodes.h"
#include "standalone/in_process_engine.h"
#include "standalone/jack_messages.h"
#include "standalone/offline_audio_device.h"
#include "standalone/product_name.h"
#include "standalone/recovery_question.h"
#include "standalone/setup_menu.h"
#include "standalone/setup_fonts.h"
#include "standalone/start_failure.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{

constexpr int kStatusBarHeight = 25;
constexpr int kTimerMilliseconds = 200;
constexpr int kCpuAlarmPercent = 81;
/** Frames of scratch per channel at least, however small the device's blocks. */
constexpr int kMinScratchFrames = 4096;

const juce::Colour kBackground(10, 10, 10);
const juce::Colour kStatusText(200, 200, 200);
const juce::Colour kStatusAlarm(255, 0, 0);

} // namespace

MainContentComponent::MainContentComponent(StatusBar statusBar)
    : juce::AudioAppComponent(programDeviceManager), audioMidiSetup(deviceManager, *this),
      recovery(orx::RecoveryCopies::defaultFolder())
{
    recovery.ask = [this](const std::string& title, const std::string& message) {
        return orx::AskToRestore(*this, title, message);
    };
    // Before the device families are made: the JACK family asks its server at once.
    orx::jack_messages::beginStart();
    // Started on the Offline device, the program asks the system for no devices until the dialog wants them.
    if (audioMidiSetup.startsOffline())
        orx::addOfflineDeviceTypeAlone(deviceManager);
    else
        orx::addOfflineDeviceType(deviceManager);
    setupButton.setButtonText("Setup");
    orx::StandaloneInterface::Slot() = this;

    showStatusBar = statusBar == StatusBar::shown;
    statusBarHeight = showStatusBar ? kStatusBarHeight : 0;
    orx::StandaloneInterface::ReservedBottomMargin() = statusBarHeight;

    setInterceptsMouseClicks(false, true);
    if (showStatusBar)
    {
        addAndMakeVisible(setupButton);
        setupButton.addListener(this);
        setupButton.setColour(juce::TextButton::buttonColourId, juce::Colour(50, 50, 50));
        setupButton.setColour(juce::TextButton::textColourOnId, kStatusText);
        setupButton.setColour(juce::TextButton::textColourOffId, kStatusText);
        setupButton.setLookAndFeel(&buttonStyle);

        addAndMakeVisible(cpuLabel);
        cpuLabel.setColour(juce::Label::textColourId, kStatusText);
        cpuLabel.setJustificationType(juce::Justification::centredRight);
        cpuLabel.setFont(orx::standaloneFont());
        cpuLabel.setText("0 %", juce::dontSendNotification);
    }
    // A saved device that is not there at start (a server down): the user chooses, the file keeps the old choice.
    audioMidiSetup.onStoredDeviceUnavailable = [this] { showAudioMidiSetup(); };
    // A start on the saved Offline device is silent though JACK or ALSA could play it: the user chooses.
    audioMidiSetup.onOutputOfferedWhileOffline = [this] { showAudioMidiSetup(); };
    setSize(200, 200);
}

MainContentComponent::~MainContentComponent()
{
    // The Setup dialog's form works on audioMidiSetup, which goes with this component: the dialog goes first.
    if (setupDialog != nullptr)
        delete setupDialog.getComponent();
    stopTimer();
    audioMidiSetup.writeSettings();
    audioMidiSetup.stopMidiInputs();
    shutdownAudio();
    // The component's own manager would be closed by shutdownAudio; the program's is closed here, before the engine.
    deviceManager.closeAudioDevice();
    if (effect != nullptr)
    {
        orx::dispatch(effect, effEditClose);
        orx::dispatch(effect, effClose); // the engine deletes itself
        effect = nullptr;
    }
    setupButton.setLookAndFeel(nullptr);
    orx::StandaloneInterface::Standalone* self = this;
    if (orx::StandaloneInterface::Slot().compare_exchange_strong(self, nullptr))
        orx::StandaloneInterface::ReservedBottomMargin() = 0;
}

void MainContentComponent::startEngine()
{
    effect = orx::openEngine(this);
    if (effect == nullptr)
        throw std::runtime_error(orx::describeEngineStartFailure(orx::findScriptPlaces()));

    ERect* rect = nullptr;
    if (orx::dispatch(effect, effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr)
        setSize(rect->right - rect->left, rect->bottom - rect->top + statusBarHeight);

    void* window = nullptr;
    if (juce::ComponentPeer* peer = getTopLevelComponent()->getPeer())
        window = peer->getNativeHandle();
    orx::dispatch(effect, effEditOpen, 0, 0, window);

    // The component initialises only a manager of its own; the program's is initialised here, as it would be.
    deviceManager.initialise(0, 2, nullptr, true);
    setAudioChannels(0, 2);
    orx::jack_messages::takeLinesAgain(); // the framework's JACK device takes them when it opens
    audioMidiSetup.applyStoredChoiceOnce();
    // A stored device that did not open has said why already.
    if (deviceManager.getCurrentAudioDevice() == nullptr && !audioMidiSetup.isStoredDeviceUnavailable())
    {
        const std::string problem = audioMidiSetup.describeProblem();
        kx4::os::LogText("%s\n", problem.empty() ? "No audio device could be opened; choose one in the Setup dialog."
                                                 : problem.c_str());
    }
    orx::jack_messages::sayServerMissingOnce();

    repaint();
    startTimer(kTimerMilliseconds);
}

// ---- MIDI input thread
// -----------------------------------------------------------------------------------------------

void MainContentComponent::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    if (!devicePlaying.load())
        return;
    const int size = message.getRawDataSize();
    const juce::uint8* bytes = message.getRawData();
    if (size < 1 || size > 3 || bytes[0] == 0xF0 || bytes[0] == 0xFE)
        return;
    midiRing.push(bytes[0], size >= 2 ? bytes[1] : 0, size == 3 ? bytes[2] : 0, size);
}

// ---- Audio device
// ----------------------------------------------------------------------------------------------------

void MainContentComponent::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    scratch.setSize(2, std::max(samplesPerBlockExpected, kMinScratchFrames));
    if (effect != nullptr)
    {
        orx::dispatch(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        orx::dispatch(effect, effMainsChanged, 0, 1);
    }
    deviceStarts.fetch_add(1);
    devicePlaying.store(true);
}

void MainContentComponent::releaseResources()
{
    devicePlaying.store(false);
    // Every stop the program asks for comes on the message thread. A device that stops by itself (a JACK server
    // that quit) tells it on a thread of its driver's: the next tick of the timer takes the engine's mains down and
    // tells the set-up there.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        stoppedByItself.store(deviceStarts.load());
        return;
    }
    if (effect != nullptr)
        orx::dispatch(effect, effMainsChanged, 0, 0);
}

void MainContentComponent::getNextAudioBlock(const juce::AudioSourceChannelInfo& bufferToFill)
{
    bufferToFill.clearActiveBufferRegion();
    if (effect == nullptr || bufferToFill.buffer == nullptr)
        return;

    eventBlock.clear();
    midiRing.drain([this](const orx::MidiRingEntry& entry) { eventBlock.add(entry); });
    orx::dispatch(effect, effProcessEvents, 0, 0, eventBlock.events());

    juce::AudioBuffer<float>& buffer = *bufferToFill.buffer;
    const int channels = buffer.getNumChannels();
    const int start = bufferToFill.startSample;
    const int frames = bufferToFill.numSamples;
    if (channels >= 2)
    {
        renderBlock(buffer.getWritePointer(0, start), buffer.getWritePointer(1, start), frames);
        return;
    }
    // A device with fewer than two outputs: the engine writes its missing channels into scratch, in slices as
    // long as the scratch when the block is longer than the device announced.
    for (int done = 0; done < frames;)
    {
        const int slice = std::min(frames - done, scratch.getNumSamples());
        if (slice <= 0)
            return;
        float* left = channels >= 1 ? buffer.getWritePointer(0, start + done) : scratch.getWritePointer(0);
        renderBlock(left, scratch.getWritePointer(1), slice);
        done += slice;
    }
}

void MainContentComponent::renderBlock(float* left, float* right, int frames) noexcept
{
    float* outputs[2] = {left, right};
    effect->processReplacing(effect, nullptr, outputs, frames);
}

// ---- Message thread
// --------------------------------------------------------------------------------------------------

void MainContentComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
}

void MainContentComponent::resized()
{
    if (!showStatusBar)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const int b = statusBarHeight;
    setupButton.setBounds(10, h - b + 4, 60, b - 8);
    cpuLabel.setBounds(w - 70, h - b + 5, 60, b - 8);
}

void MainContentComponent::showAudioMidiSetup()
{
    if (setupDialog != nullptr)
    {
        setupDialog->toFront(true);
        return;
    }
    audioMidiSetup.rescanDevices();
    orx::jack_messages::sayServerMissingOnce(); // a server that went away since the start
    auto owned = std::make_unique<orx::SetupMenu>(audioMidiSetup);
    orx::SetupMenu* menu = owned.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Setup";
    options.content.setOwned(owned.release());
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = juce::Colour(61, 61, 61);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    setupDialog = options.create();
    // The framework fits the window to the form under its own title bar, then switches to the native one and
    // stretches the form by that bar's height: the form keeps the height it chose.
    setupDialog->setContentComponentSize(orx::SetupMenu::kWidth, menu->getPreferredHeight());
    setupDialog->centreAroundComponent(this, setupDialog->getWidth(), setupDialog->getHeight());
    setupDialog->enterModalState(true, nullptr, true);
    // The choice is saved as the dialog closes (by any of its ways), so that a program killed later keeps it.
    juce::ModalComponentManager::getInstance()->attachCallback(
        setupDialog, juce::ModalCallbackFunction::create([self = SafePointer<MainContentComponent>(this)](int) {
            if (self != nullptr)
                self->audioMidiSetup.writeSettingsIfChanged();
        }));
}

void MainContentComponent::OpenAudioAndMidiSetup()
{
    showAudioMidiSetup();
}

void MainContentComponent::LuaStateCreated(lua_State* L)
{
    orx::OpenRecoveryLibrary(L, recovery);
}

bool MainContentComponent::mayQuit()
{
    if (askingToQuit)
        return false;
    const juce::ScopedValueSetter<bool> asking(askingToQuit, true);
    return orx::EditorScriptsAllowQuit();
}

void MainContentComponent::keepUnsavedWork()
{
    orx::EditorScriptsKeepUnsavedWork();
}

void MainContentComponent::RequestQuit()
{
    // Not inside the script's call: the question runs a loop of its own, and quitting takes the editor down.
    juce::MessageManager::callAsync([self = SafePointer<MainContentComponent>(this)] {
        if (self != nullptr && self->mayQuit())
            self->quitProgram();
    });
}

void MainContentComponent::quitProgram()
{
    juce::JUCEApplicationBase::quit();
    loopWake.wake();
}

void MainContentComponent::ShowPatchInTitle(const std::string& patch)
{
    const juce::String program = orx::kStandaloneProductName;
    const juce::String title = patch.empty() ? program
                                             : juce::String::fromUTF8(patch.data(), static_cast<int>(patch.size())) +
                                                   juce::String::fromUTF8(" \xE2\x80\x94 ") + program;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>();
        window != nullptr && window->getName() != title)
        window->setName(title);
}

VstIntPtr MainContentComponent::audioMasterRequest(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                   void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterSizeWindow:
        if (onEditorSizeRequest)
        {
            onEditorSizeRequest(index, static_cast<int>(value));
            return 1;
        }
        setSize(index, static_cast<int>(value) + statusBarHeight);
        getTopLevelComponent()->repaint();
        return 1;
    case audioMasterCanDo:
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    default:
        return 0;
    }
}

void MainContentComponent::buttonClicked(juce::Button* button)
{
    if (button == &setupButton)
        showAudioMidiSetup();
}

void MainContentComponent::timerCallback()
{
    // Only when no device started since: a choice made meanwhile has taken its place.
    if (const int stopped = stoppedByItself.exchange(0); stopped != 0 && stopped == deviceStarts.load())
    {
        if (effect != nullptr)
            orx::dispatch(effect, effMainsChanged, 0, 0);
        audioMidiSetup.deviceStoppedByItself();
    }
    if (firstTimerTick)
    {
        firstTimerTick = false;
        repaint();
    }
    if (!showStatusBar)
        return;
    const int percent = static_cast<int>(deviceManager.getCpuUsage() * 100.0);
    if (percent >= kCpuAlarmPercent && !cpuMeterRed)
    {
        cpuMeterRed = true;
        cpuLabel.setColour(juce::Label::textColourId, kStatusAlarm);
    }
    else if (percent < kCpuAlarmPercent && cpuMeterRed)
    {
        cpuMeterRed = false;
        cpuLabel.setColour(juce::Label::textColourId, kStatusText);
    }
    cpuLabel.setText(juce::String(percent) + " %", juce::dontSendNotification);
}
