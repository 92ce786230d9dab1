#pragma once

// "Standalone Settings.json": what the standalone program remembers of its audio device and MIDI inputs between
// runs, and the file's text form. Reading never stops the program: every problem is one line on the error stream
// and a fall-back to the defaults.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orx
{

/** The stored switch of one MIDI input. */
struct MidiInputSetting
{
    std::string name;
    bool enabled = false;

    bool operator==(const MidiInputSetting&) const = default;
};

/** The device choice and MIDI switches as stored; every field's default means "keep what the device has". */
struct StandaloneSettings
{
    std::string audioDevice;                  ///< device type name ("ALSA", "JACK")
    std::string audioOutput;                  ///< output device within that type
    std::int32_t outputChannelIndex = 0;      ///< output stereo pair: 0 = channels 1/2, 1 = 3/4, ...
    double sampleRate = 0.0;                  ///< Hz; 0 keeps the device's rate
    std::int32_t bufferSize = 0;              ///< samples; 0 keeps the device's size
    std::vector<MidiInputSetting> midiInputs; ///< in ascending name order when read from a file

    bool operator==(const StandaloneSettings&) const = default;
};

/** What a read gives: the settings (the defaults on failure) and whether the file was read up to its "midi"
    member, which decides whether the set-up dialog opens at start. */
struct StandaloneSettingsRead
{
    StandaloneSettings settings;
    bool loaded = false;
};

/** Ranges a stored number must lie in; a value outside falls back to its default with a message. */
inline constexpr double kMinStoredSampleRate = 8000.0;
inline constexpr double kMaxStoredSampleRate = 768000.0;
inline constexpr std::int32_t kMinStoredBufferSize = 16;
inline constexpr std::int32_t kMaxStoredBufferSize = 32768;
inline constexpr std::int32_t kMaxStoredOutputPair = 127;

/** Reads the settings from the file's text. Each problem writes "Error in standalone settings : <message>" as one
    flushed line to `errors`. */
StandaloneSettingsRead parseStandaloneSettings(std::string_view text, std::ostream& errors);

/** Reads the settings file; a file that is missing or cannot be read gives the defaults without a message. */
StandaloneSettingsRead readStandaloneSettingsFile(const juce::File& file, std::ostream& errors);

/** The file's text: version "0.0.1", the audio choice and one "midi" member per input (a later entry of the same
    name replaces an earlier one), keys in ascending order, indented by four spaces, one line end after the close.
    `outputPairIndex` is written as given (−1 when no pair is active). */
std::string formatStandaloneSettings(const StandaloneSettings& settings);

/** Writes the text so that the file either keeps its old content or has the whole new one: a temporary file in
    the same folder, then a rename over the old file. Creates the folder and its parents. False on failure, which
    leaves the old file as it was. */
bool writeFileAtomically(const juce::File& file, const std::string& text);

/** The product folder below the user's configuration folder ($XDG_CONFIG_HOME when it is an absolute path, else
    ~/.config): ".../Orrexa/Voltarium KX-4". */
juce::File getStandaloneDataFolder();

/** ".../Orrexa/Voltarium KX-4/Settings/Standalone Settings.json". */
juce::File getStandaloneSettingsFile();

} // namespace orx
