#pragma once

#include "standalone/standalone_settings.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <string>
#include <vector>

namespace orx
{

/** The standalone program's keeper of the audio device choice and the MIDI input switches, over the engine host's
    device manager.

    Reads "Standalone Settings.json" when built and switches the MIDI inputs at once (a newly seen input is
    switched on); puts the stored device choice into effect on the device manager's first change message; follows
    MIDI inputs that are plugged in (every second, while the program plays on a system device or an input is
    switched on); offers the set-up panel its lists and setters, and the reason when no sound can play, and tells
    it, through its own change messages, about every change; writes the file when asked (the Offline device only
    once it was chosen, or taken by the dialog's Close, never as it opened by itself): when the set-up dialog
    closes with a changed choice, and at the end of the program.
    A start on the stored "Offline" device says so when JACK or ALSA offers an output, and otherwise leaves the
    system alone: the MIDI inputs are looked for (and the
    system's device families offered) only once the set-up dialog asks for them, through rescanDevices. Without
    a MIDI sequencer no input is ever looked for, and the terminal is told so once.
    Everything runs on the message thread. */
class AudioMidiSetup : public juce::ChangeBroadcaster, public juce::ChangeListener, public juce::Timer
{
public:
    /** Neither is owned; `midiCallback` receives the messages of every switched-on input. */
    AudioMidiSetup(juce::AudioDeviceManager& deviceManager, juce::MidiInputCallback& midiCallback);
    ~AudioMidiSetup() override;

    /** Whether the settings file was read up to its MIDI switches. */
    bool isSettingsLoaded() const noexcept { return settingsLoaded; }
    /** Whether no whole device choice (a family and its output) is stored and none was made since: a first start,
        or a file that names no output. The set-up dialog opens at start then. */
    bool isChoiceMissing() const noexcept { return choiceMissing; }
    /** The stored settings: as read at start, then as last written. */
    const StandaloneSettings& getSettings() const noexcept { return settings; }
    juce::AudioDeviceManager& getDeviceManager() const noexcept { return *deviceManager; }

    /** Writes the current choice and the MIDI switches (present inputs as they are now, absent ones as stored).
        While the stored device could not be opened and no other was chosen since, the stored device choice is
        written back unchanged, so that a start while a server is down loses nothing; so it is while the chosen
        family has no device open (JACK without its server): a family is never written without its output.
        A file that cannot be written is left as it was, and the terminal says so. */
    void writeSettings();
    /** The user takes the device that plays as their choice (the set-up dialog's Close): a device that opened by
        itself, even Offline, is saved from now on. Nothing while none plays. */
    void acceptPlayingDevice();
    /** Writes the settings when they differ from what the file holds since it was read or last written. */
    void writeSettingsIfChanged();

    /** Why no sound can play, in a musician's words, for the top of the set-up dialog: the stored device that
        could not be opened at start, a choice not made yet, the chosen family that offers no output or whose
        output did not open, or the device that stopped by itself. It follows what plays: empty while a device
        plays that was chosen now, saved before, or opened by default before any choice; the Offline device opened
        by default is said to be silent. */
    std::string describeProblem() const;

    /** Whether a device is open and plays: not while none is, nor once the one open has stopped by itself. */
    bool isPlaying() const;
    /** The device open stopped by itself (for JACK: its server stopped). Says so once on the terminal and tells
        the set-up panel; nothing plays until a choice is made again, which opens the device afresh. The dead
        device is kept until then: its driver may still be finishing its own stop. Message thread. */
    void deviceStoppedByItself();

    /** Whether the stored device choice could not be put into effect at start (and none was chosen since). */
    bool isStoredDeviceUnavailable() const noexcept { return storedDeviceUnavailable; }
    /** Whether the settings name the "Offline" device: the program then starts without asking the system for its
        audio devices, and for its MIDI inputs unless one is switched on to play it. */
    bool startsOffline() const;
    /** Called once, on the message thread, when the stored device cannot be opened at start. */
    std::function<void()> onStoredDeviceUnavailable;
    /** Called once, on the message thread, when the stored device is Offline while JACK or ALSA offers an output:
        the start is silent though it need not be, which describeProblem says until a choice is made. */
    std::function<void()> onOutputOfferedWhileOffline;

    /** Puts the stored device choice into effect, the first time only. The device manager's first change message
        does it too; without any device opened at start there is none, so the engine host also calls it. */
    void applyStoredChoiceOnce();

    /** Asks every device type to look for its devices again (a server started since, a card plugged in) and the
        system for its MIDI inputs; after an offline start, first offers the system's families and starts following
        the MIDI inputs. */
    void rescanDevices();

    // ---- MIDI inputs -----------------------------------------------------------------------------------------------

    /** The names of the MIDI inputs present now, in the system's order; none while the inputs were never looked
        for, or when there is no sequencer to look in. */
    std::vector<std::string> getMidiInputNames() const;

    /** Switches the input on the device manager and adds or removes the engine host's callback for it; the stored
        switches are not touched. An input that is not present, or any before the inputs were looked for, is
        ignored. */
    void applyMidiInputState(const std::string& name, bool enabled);
    /** Switches every present input off on the device manager (the stored switches stay); nothing when the inputs
        were never looked for. */
    void stopMidiInputs();
    /** Updates the stored switch of that name, when there is one, then applies the state. */
    void switchMidiInput(const std::string& name, bool enabled);
    bool isMidiInputEnabled(const std::string& name) const;
    /** Appends the names that appeared since the last look to `added`; true when the list of inputs changed. */
    bool detectMidiInputChanges(std::vector<std::string>& added);

    // ---- Audio device ----------------------------------------------------------------------------------------------
    // The setters apply the change as the chosen device; without a current device type they do nothing. The lists
    // of the device (channels, rates, sizes) are empty while it does not play.

    std::vector<std::string> getDeviceTypeNames() const;
    /** Changes the family, which looks for its outputs afresh, and opens its default output. The family in effect,
        chosen again while it plays nothing, looks for its outputs again and opens the one it had, else its default
        one. The set-up panel is told in either case. */
    void setDeviceType(const std::string& name);

    std::vector<std::string> getOutputDeviceNames() const;
    std::string getOutputDeviceName() const;
    /** Ignores a name the current type does not offer. */
    void setOutputDevice(const std::string& name);

    /** "1/2", "3/4", ... for the current device's output channels (an odd last channel has no pair). */
    std::vector<std::string> getOutputPairNames() const;
    bool isOutputPairActive(int pair) const;
    /** The first pair whose first channel is active; −1 when there is none or no device. */
    int getOutputPairIndex() const;
    /** Makes exactly the pair's two channels active (needs a current device that has the pair). */
    void setOutputPair(int pair);

    std::vector<double> getSampleRates() const;
    double getSampleRate() const;
    void setSampleRate(double rate);

    std::vector<int> getBufferSizes() const;
    int getBufferSize() const;
    void setBufferSize(int size);

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

private:
    StandaloneSettings readSettings();
    /** What writeSettings writes now. */
    StandaloneSettings settingsToWrite() const;
    /** Switches the MIDI inputs as stored (new ones on) and starts following them; once, and only when there is a
        sequencer (a missing one is said once). */
    void startMidiInputs();
    /** Switches newly seen inputs as stored (new ones on); true when the list of inputs changed. */
    bool takeMidiInputChanges();
    /** Follows the MIDI inputs every second while the program plays on a system device or an input is on. */
    void updateMidiFollowing();
    /** A setter was called: the stored choice, or the lack of one, no longer stands. */
    void noteChoice() noexcept;
    void applyStoredChoice();
    std::string describeStoredDeviceProblem() const;
    /** For a start on the stored Offline device: says so when the system offers an output now. */
    void tellOfOutputsOfferedWhileOffline();
    /** Applies a changed set-up as the chosen device. */
    void applySetup(const juce::AudioDeviceManager::AudioDeviceSetup& setup);
    /** The device open, while it plays; null otherwise. */
    juce::AudioIODevice* playingDevice() const;
    /** Closes a device that stopped by itself, so that the next set-up opens a new one. */
    void closeStoppedDevice();
    /** The device family of that name, or null when the device manager has none. */
    juce::AudioIODeviceType* findDeviceType(const std::string& name) const;
    /** The family in effect looks for its outputs again and opens the one it had, else its default one. */
    void tryCurrentTypeAgain();
    /** For JACK, why its server refused the program (empty when none was found, and for other families). */
    static std::string unreachableServer(const std::string& type);
    const MidiInputSetting* findStoredInput(const std::string& name) const;

    juce::AudioDeviceManager* deviceManager;
    juce::MidiInputCallback* midiCallback;
    std::vector<std::string> knownMidiInputs;
    bool settingsApplied = false;
    bool settingsLoaded = false;
    bool storedDeviceUnavailable = false;
    bool choiceMissing = false;
    bool midiInputsStarted = false;
    bool sequencerMissingSaid = false;
    /** The device open stopped by itself, and what it was; until the next choice. */
    bool deviceStopped = false;
    std::string stoppedType;
    std::string stoppedOutput;
    /** Names of the inputs switched on now. */
    std::vector<std::string> inputsOn;
    std::string storedDeviceProblem;
    /** What a start on the stored Offline device said of the outputs offered; until the next choice. */
    std::string offlineNotice;
    /** The file's text as read or last written; empty when there is none. */
    std::string writtenText;
    /** What the device manager answered the last set-up change: empty, or why the device did not open. */
    juce::String lastSetupError;
    StandaloneSettings settings;

    JUCE_DECLARE_NON_COPYABLE(AudioMidiSetup)
};

} // namespace orx
