#include "standalone/audio_midi_setup.h"

#include <algorithm>
#include <sstream>

#include "platform/os/os_log.h"
#include "standalone/jack_messages.h"
#include "standalone/midi_sequencer.h"
#include "standalone/offline_audio_device.h"
#include "standalone/setup_notices.h"
#include "standalone/system_outputs.h"

namespace orx
{
namespace
{

/** The identifier of the first present input of that name; empty when none is present. */
juce::String midiInputIdentifier(const std::string& name)
{
    for (const juce::MidiDeviceInfo& device : juce::MidiInput::getAvailableDevices())
        if (device.name.toStdString() == name)
            return device.identifier;
    return {};
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

/** Whether the settings name a family and one of its outputs: a choice that can be put into effect. */
bool namesAnOutput(const StandaloneSettings& settings)
{
    return !settings.audioDevice.empty() && !settings.audioOutput.empty();
}

} // namespace

AudioMidiSetup::AudioMidiSetup(juce::AudioDeviceManager& manager, juce::MidiInputCallback& callback)
    : deviceManager(&manager), midiCallback(&callback)
{
    deviceManager->addChangeListener(this);
    settings = readSettings();
    settingsApplied = false;
    choiceMissing = !namesAnOutput(settings);
    const bool playedByMidi = std::any_of(settings.midiInputs.begin(), settings.midiInputs.end(),
                                          [](const MidiInputSetting& input) { return input.enabled; });
    if (!startsOffline() || playedByMidi)
        startMidiInputs();
}

bool AudioMidiSetup::startsOffline() const
{
    return settings.audioDevice == kOfflineDeviceTypeName;
}

void AudioMidiSetup::startMidiInputs()
{
    if (midiInputsStarted)
        return;
    // Every look for the inputs asks for the sequencer anew, and ALSA prints a line each time it is missing.
    if (!isMidiSequencerPresent())
    {
        if (!sequencerMissingSaid)
            kx4::os::LogText("No MIDI input can be played: this computer has no ALSA MIDI sequencer.\n");
        sequencerMissingSaid = true;
        return;
    }
    midiInputsStarted = true;
    knownMidiInputs = getMidiInputNames();
    for (const MidiInputSetting& input : settings.midiInputs)
        applyMidiInputState(input.name, input.enabled);
    for (const std::string& name : knownMidiInputs)
        if (findStoredInput(name) == nullptr)
            switchMidiInput(name, true);
    updateMidiFollowing();
}

void AudioMidiSetup::updateMidiFollowing()
{
    // On the Offline device nothing of the system is asked for until an input is on or the dialog looks again.
    const bool follow = midiInputsStarted && (!inputsOn.empty() || deviceManager->getCurrentAudioDeviceType() !=
                                                                       juce::String(kOfflineDeviceTypeName));
    if (!follow)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(1000);
}

void AudioMidiSetup::stopMidiInputs()
{
    if (!midiInputsStarted)
        return;
    for (const std::string& name : getMidiInputNames())
        applyMidiInputState(name, false);
}

std::vector<std::string> AudioMidiSetup::getMidiInputNames() const
{
    std::vector<std::string> names;
    if (!midiInputsStarted)
        return names;
    for (const juce::MidiDeviceInfo& device : juce::MidiInput::getAvailableDevices())
        names.push_back(device.name.toStdString());
    return names;
}

AudioMidiSetup::~AudioMidiSetup()
{
    stopTimer();
    deviceManager->removeChangeListener(this);
}

StandaloneSettings AudioMidiSetup::readSettings()
{
    std::ostringstream errors;
    const StandaloneSettingsRead read = readStandaloneSettingsFile(getStandaloneSettingsFile(), errors);
    if (!errors.str().empty())
        kx4::os::LogText("%s", errors.str().c_str());
    settingsLoaded = read.loaded;
    if (read.loaded)
        writtenText = formatStandaloneSettings(read.settings);
    return read.settings;
}

StandaloneSettings AudioMidiSetup::settingsToWrite() const
{
    StandaloneSettings next;
    // The silent Offline device is written only once chosen: opened by itself (a first start without JACK) and
    // saved, it would keep every later start silent without asking. A device that plays sound is kept as it is.
    const bool unchosenOffline =
        choiceMissing && deviceManager->getCurrentAudioDeviceType() == juce::String(kOfflineDeviceTypeName);
    if (!storedDeviceUnavailable && !unchosenOffline && isPlaying())
    {
        next.audioDevice = deviceManager->getCurrentAudioDeviceType().toStdString();
        next.audioOutput = getOutputDeviceName();
        next.sampleRate = getSampleRate();
        next.bufferSize = getBufferSize();
        next.outputChannelIndex = getOutputPairIndex();
    }
    else if (namesAnOutput(settings))
    {
        next = settings;
        next.midiInputs.clear();
    }
    // Otherwise no device at all: a family without an output is no choice, and would start silent.

    // Inputs never looked for (an offline start without the dialog) keep their stored switches.
    const std::vector<std::string> present = getMidiInputNames();
    for (const std::string& name : present)
        next.midiInputs.push_back({name, isMidiInputEnabled(name)});
    for (const MidiInputSetting& stored : settings.midiInputs)
        if (!contains(present, stored.name))
            next.midiInputs.push_back(stored);
    return next;
}

void AudioMidiSetup::writeSettings()
{
    const StandaloneSettings next = settingsToWrite();
    const std::string text = formatStandaloneSettings(next);
    const juce::File file = getStandaloneSettingsFile();
    if (!writeFileAtomically(file, text))
    {
        kx4::os::LogText("The audio and MIDI settings could not be saved to %s.\n", file.getFullPathName().toRawUTF8());
        return;
    }
    writtenText = text;
    // What is written is the stored choice from now on, the one kept while a later choice has no device open.
    settings = next;
    choiceMissing = choiceMissing && !namesAnOutput(next);
}

void AudioMidiSetup::acceptPlayingDevice()
{
    if (isPlaying() && !storedDeviceUnavailable)
        noteChoice();
}

void AudioMidiSetup::writeSettingsIfChanged()
{
    if (formatStandaloneSettings(settingsToWrite()) != writtenText)
        writeSettings();
}

// ---- MIDI inputs
// -----------------------------------------------------------------------------------------------------

void AudioMidiSetup::applyMidiInputState(const std::string& name, bool enabled)
{
    if (!midiInputsStarted)
        return;
    const juce::String identifier = midiInputIdentifier(name);
    if (identifier.isEmpty())
        return;
    deviceManager->setMidiInputDeviceEnabled(identifier, enabled);
    if (enabled)
        deviceManager->addMidiInputDeviceCallback(identifier, midiCallback);
    else
        deviceManager->removeMidiInputDeviceCallback(identifier, midiCallback);
    const auto on = std::find(inputsOn.begin(), inputsOn.end(), name);
    if (enabled && on == inputsOn.end())
        inputsOn.push_back(name);
    else if (!enabled && on != inputsOn.end())
        inputsOn.erase(on);
    updateMidiFollowing();
}

void AudioMidiSetup::switchMidiInput(const std::string& name, bool enabled)
{
    const auto stored = std::find_if(settings.midiInputs.begin(), settings.midiInputs.end(),
                                     [&](const MidiInputSetting& input) { return input.name == name; });
    if (stored != settings.midiInputs.end())
        stored->enabled = enabled;
    applyMidiInputState(name, enabled);
}

bool AudioMidiSetup::isMidiInputEnabled(const std::string& name) const
{
    if (!midiInputsStarted)
        return false;
    const juce::String identifier = midiInputIdentifier(name);
    return identifier.isNotEmpty() && deviceManager->isMidiInputDeviceEnabled(identifier);
}

bool AudioMidiSetup::detectMidiInputChanges(std::vector<std::string>& added)
{
    std::vector<std::string> current = getMidiInputNames();
    for (const std::string& name : current)
        if (!contains(knownMidiInputs, name))
            added.push_back(name);
    if (current == knownMidiInputs)
        return false;
    knownMidiInputs = std::move(current);
    return true;
}

const MidiInputSetting* AudioMidiSetup::findStoredInput(const std::string& name) const
{
    for (const MidiInputSetting& input : settings.midiInputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

bool AudioMidiSetup::takeMidiInputChanges()
{
    std::vector<std::string> added;
    if (!detectMidiInputChanges(added))
        return false;
    // A returning input gets its stored switch, a new one is switched on; one that left keeps its switch.
    for (const std::string& name : added)
    {
        if (const MidiInputSetting* stored = findStoredInput(name))
            applyMidiInputState(name, stored->enabled);
        else
            switchMidiInput(name, true);
    }
    return true;
}

void AudioMidiSetup::timerCallback()
{
    if (takeMidiInputChanges())
        sendChangeMessage();
}

// ---- Audio device
// ----------------------------------------------------------------------------------------------------

void AudioMidiSetup::applyStoredChoiceOnce()
{
    if (settingsApplied)
        return;
    settingsApplied = true;
    if (namesAnOutput(settings))
        applyStoredChoice();
}

void AudioMidiSetup::changeListenerCallback(juce::ChangeBroadcaster*)
{
    jack_messages::takeLinesAgain(); // a device the framework opened by itself
    applyStoredChoiceOnce();
    updateMidiFollowing();
    sendChangeMessage();
}

void AudioMidiSetup::applyStoredChoice()
{
    setDeviceType(settings.audioDevice);
    setOutputDevice(settings.audioOutput);
    if (settings.sampleRate != 0.0)
        setSampleRate(settings.sampleRate);
    if (settings.bufferSize != 0)
        setBufferSize(settings.bufferSize);
    setOutputPair(settings.outputChannelIndex);

    // The setters above count as a choice; whether the stored one took is only known now.
    storedDeviceUnavailable = deviceManager->getCurrentAudioDevice() == nullptr ||
                              deviceManager->getCurrentAudioDeviceType().toStdString() != settings.audioDevice ||
                              getOutputDeviceName() != settings.audioOutput;
    if (storedDeviceUnavailable)
    {
        storedDeviceProblem = describeStoredDeviceProblem();
        kx4::os::LogText("%s Choose one in the Setup dialog.\n", storedDeviceProblem.c_str());
        // That line asks after the JACK server already.
        if (settings.audioDevice == "JACK" &&
            (jack_messages::serverMissing() || !jack_messages::unreachableReason().empty()))
            jack_messages::markServerMissingSaid();
        if (onStoredDeviceUnavailable)
            onStoredDeviceUnavailable();
    }
    else if (settings.audioDevice == kOfflineDeviceTypeName)
        tellOfOutputsOfferedWhileOffline();
}

void AudioMidiSetup::tellOfOutputsOfferedWhileOffline()
{
    const std::vector<std::string> families = systemFamiliesOfferingAnOutput();
    if (families.empty())
        return;
    offlineNotice = offlineWhileOutputOfferedNotice(families);
    kx4::os::LogText("%s\n", offlineNotice.c_str());
    if (onOutputOfferedWhileOffline)
        onOutputOfferedWhileOffline();
}

std::string AudioMidiSetup::describeStoredDeviceProblem() const
{
    const std::string& type = settings.audioDevice;
    const std::string& output = settings.audioOutput;
    if (!contains(getDeviceTypeNames(), type))
        return savedFamilyMissingNotice(type, output);
    if (type == "JACK" && jack_messages::notAnswering())
        return savedJackNotAnsweringNotice(output);
    if (deviceManager->getCurrentAudioDeviceType().toStdString() == type && !contains(getOutputDeviceNames(), output))
        return savedOutputMissingNotice(type, output, unreachableServer(type));
    return savedOutputFailedNotice(type, output, lastSetupError.toStdString());
}

std::string AudioMidiSetup::describeProblem() const
{
    if (storedDeviceUnavailable)
        return storedDeviceProblem;
    if (!offlineNotice.empty())
        return offlineNotice;
    if (deviceStopped)
        return deviceStoppedNotice(stoppedType, stoppedOutput);
    const std::string type = deviceManager->getCurrentAudioDeviceType().toStdString();
    const bool playing = isPlaying();
    // Nothing chosen, but the device opened by default plays: the line follows what plays (a click on the device
    // shown changes nothing, so it could never go). On Offline that is no sound at all. A saved family without its
    // output is still said while another family plays.
    if (choiceMissing && playing && (settings.audioDevice.empty() || settings.audioDevice == type))
        return type == kOfflineDeviceTypeName ? playingOfflineNotice() : std::string();
    if (choiceMissing)
        return settings.audioDevice.empty() ? nothingChosenNotice() : noOutputSavedNotice(settings.audioDevice);
    if (playing || type.empty())
        return {};
    if (getOutputDeviceNames().empty())
        return type == "JACK" && jack_messages::notAnswering() ? jackNotAnsweringNotice()
                                                               : noOutputOfferedNotice(type, unreachableServer(type));
    return outputFailedNotice(type, getOutputDeviceName(), lastSetupError.toStdString());
}

std::string AudioMidiSetup::unreachableServer(const std::string& type)
{
    return type == "JACK" ? jack_messages::unreachableReason() : std::string();
}

bool AudioMidiSetup::isPlaying() const
{
    return playingDevice() != nullptr;
}

juce::AudioIODevice* AudioMidiSetup::playingDevice() const
{
    return deviceStopped ? nullptr : deviceManager->getCurrentAudioDevice();
}

void AudioMidiSetup::deviceStoppedByItself()
{
    juce::AudioIODevice* device = deviceManager->getCurrentAudioDevice();
    if (device == nullptr || deviceStopped)
        return;
    deviceStopped = true;
    stoppedType = device->getTypeName().toStdString();
    stoppedOutput = getOutputDeviceName();
    kx4::os::LogText("%s\n", deviceStoppedLine(stoppedType, stoppedOutput).c_str());
    // A look for JACK's outputs while its server is down would say the same again.
    if (stoppedType == "JACK")
        jack_messages::markServerMissingSaid();
    updateMidiFollowing();
    sendChangeMessage();
}

void AudioMidiSetup::closeStoppedDevice()
{
    if (!deviceStopped)
        return;
    deviceStopped = false;
    deviceManager->closeAudioDevice();
}

void AudioMidiSetup::rescanDevices()
{
    jack_messages::takeLinesAgain();
    addSystemDeviceTypes(*deviceManager);
    for (juce::AudioIODeviceType* type : deviceManager->getAvailableDeviceTypes())
        type->scanForDevices();
    if (midiInputsStarted)
        takeMidiInputChanges();
    else
        startMidiInputs();
}

void AudioMidiSetup::applySetup(const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    // A device that refuses the set-up keeps its previous one; the panel shows what is in effect.
    closeStoppedDevice();
    lastSetupError = deviceManager->setAudioDeviceSetup(setup, true);
    jack_messages::takeLinesAgain();
}

std::vector<std::string> AudioMidiSetup::getDeviceTypeNames() const
{
    // The system's families first, "Offline" last, however they were added.
    std::vector<std::string> names;
    for (const juce::AudioIODeviceType* type : deviceManager->getAvailableDeviceTypes())
        names.push_back(type->getTypeName().toStdString());
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return name != kOfflineDeviceTypeName; });
    return names;
}

void AudioMidiSetup::noteChoice() noexcept
{
    storedDeviceUnavailable = false;
    choiceMissing = false;
    offlineNotice.clear();
}

void AudioMidiSetup::setDeviceType(const std::string& name)
{
    noteChoice();
    lastSetupError.clear();
    if (deviceManager->getCurrentAudioDeviceType().toStdString() == name)
    {
        if (!isPlaying())
            tryCurrentTypeAgain();
        // Nothing may have changed on the device manager (no output offered): the panel follows the choice still.
        sendChangeMessage();
        return;
    }
    juce::AudioIODeviceType* type = findDeviceType(name);
    if (type == nullptr)
        return;
    // Its outputs as they are now: the list of an earlier look may name an output that went away since (a JACK
    // server that stopped), which would be tried and fail without a word of why.
    type->scanForDevices();
    // The framework holds the program for a second and a half when it changes the family of an open device, which
    // none of ours needs: closed first, the choice answers at once.
    deviceStopped = false;
    deviceManager->closeAudioDevice();
    deviceManager->setCurrentAudioDeviceType(name, true);
    jack_messages::takeLinesAgain();
}

juce::AudioIODeviceType* AudioMidiSetup::findDeviceType(const std::string& name) const
{
    for (juce::AudioIODeviceType* type : deviceManager->getAvailableDeviceTypes())
        if (type->getTypeName().toStdString() == name)
            return type;
    return nullptr;
}

void AudioMidiSetup::tryCurrentTypeAgain()
{
    juce::AudioIODeviceType* type = deviceManager->getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;
    closeStoppedDevice();
    type->scanForDevices();
    auto setup = deviceManager->getAudioDeviceSetup();
    const juce::StringArray outputs = type->getDeviceNames(false);
    if (!outputs.contains(setup.outputDeviceName))
    {
        setup.outputDeviceName = outputs[type->getDefaultDeviceIndex(false)];
        setup.useDefaultOutputChannels = true;
    }
    if (setup.outputDeviceName.isEmpty())
        return; // nothing offered: the panel says why
    applySetup(setup);
}

std::vector<std::string> AudioMidiSetup::getOutputDeviceNames() const
{
    std::vector<std::string> names;
    if (juce::AudioIODeviceType* type = deviceManager->getCurrentDeviceTypeObject())
        for (const juce::String& name : type->getDeviceNames(false))
            names.push_back(name.toStdString());
    return names;
}

std::string AudioMidiSetup::getOutputDeviceName() const
{
    if (deviceManager->getCurrentDeviceTypeObject() == nullptr)
        return {};
    return deviceManager->getAudioDeviceSetup().outputDeviceName.toStdString();
}

void AudioMidiSetup::setOutputDevice(const std::string& name)
{
    noteChoice();
    if (deviceManager->getCurrentDeviceTypeObject() == nullptr || !contains(getOutputDeviceNames(), name))
        return;
    auto setup = deviceManager->getAudioDeviceSetup();
    setup.outputDeviceName = name;
    setup.useDefaultOutputChannels = true;
    applySetup(setup);
}

std::vector<std::string> AudioMidiSetup::getOutputPairNames() const
{
    std::vector<std::string> names;
    if (juce::AudioIODevice* device = playingDevice())
    {
        const int pairs = device->getOutputChannelNames().size() / 2;
        for (int i = 0; i < pairs; ++i)
            names.push_back(std::to_string(2 * i + 1) + "/" + std::to_string(2 * i + 2));
    }
    return names;
}

bool AudioMidiSetup::isOutputPairActive(int pair) const
{
    juce::AudioIODevice* device = playingDevice();
    if (device == nullptr || pair < 0)
        return false;
    const juce::BigInteger active = device->getActiveOutputChannels();
    return active[2 * pair] && active[2 * pair + 1];
}

int AudioMidiSetup::getOutputPairIndex() const
{
    juce::AudioIODevice* device = playingDevice();
    if (device == nullptr)
        return -1;
    const juce::BigInteger active = device->getActiveOutputChannels();
    const int pairs = static_cast<int>(getOutputPairNames().size());
    for (int i = 0; i < pairs; ++i)
        if (active[2 * i])
            return i;
    return -1;
}

void AudioMidiSetup::setOutputPair(int pair)
{
    noteChoice();
    // A pair the device does not have (a stored index from another device) would leave it without outputs.
    if (deviceManager->getCurrentDeviceTypeObject() == nullptr || playingDevice() == nullptr || pair < 0 ||
        pair >= static_cast<int>(getOutputPairNames().size()))
        return;
    auto setup = deviceManager->getAudioDeviceSetup();
    setup.outputChannels.clear();
    setup.outputChannels.setRange(2 * pair, 2, true);
    setup.useDefaultOutputChannels = false;
    applySetup(setup);
}

std::vector<double> AudioMidiSetup::getSampleRates() const
{
    std::vector<double> rates;
    if (juce::AudioIODevice* device = playingDevice())
        for (double rate : device->getAvailableSampleRates())
            rates.push_back(rate);
    return rates;
}

double AudioMidiSetup::getSampleRate() const
{
    if (deviceManager->getCurrentDeviceTypeObject() == nullptr)
        return 0.0;
    return deviceManager->getAudioDeviceSetup().sampleRate;
}

void AudioMidiSetup::setSampleRate(double rate)
{
    noteChoice();
    if (deviceManager->getCurrentDeviceTypeObject() == nullptr)
        return;
    auto setup = deviceManager->getAudioDeviceSetup();
    setup.sampleRate = rate;
    applySetup(setup);
}

std::vector<int> AudioMidiSetup::getBufferSizes() const
{
    std::vector<int> sizes;
    if (juce::AudioIODevice* device = playingDevice())
        for (int size : device->getAvailableBufferSizes())
            sizes.push_back(size);
    return sizes;
}

int AudioMidiSetup::getBufferSize() const
{
    if (deviceManager->getCurrentDeviceTypeObject() == nullptr)
        return 0;
    return deviceManager->getAudioDeviceSetup().bufferSize;
}

void AudioMidiSetup::setBufferSize(int size)
{
    noteChoice();
    if (deviceManager->getCurrentDeviceTypeObject() == nullptr)
        return;
    auto setup = deviceManager->getAudioDeviceSetup();
    setup.bufferSize = size;
    applySetup(setup);
}

} // namespace orx
