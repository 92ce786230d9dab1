/*
 * Turns the settings into JSON text and back, and handles the file that holds them. A read goes
 * from bytes to a parsed tree, then through checks in a fixed order: version, audio members, MIDI
 * switches. Most faults of structure give back the defaults, while an audio number out of range
 * costs only that number. The type checks have to come before the values are taken, as the JSON
 * library throws when a value is converted to the wrong type. For writing, one function formats
 * the text and another puts it in place.
 */
#include "standalone/standalone_settings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace orx
{
namespace
{

using Json = nlohmann::json;

// Written into the file and required on reading: any other version string makes the read return
// the defaults.
constexpr const char* kVersion = "0.0.1";

void report(std::ostream& errors, const char* message)
{
    errors << "Error in standalone settings : " << message << std::endl;
}

// Null, {} and [] count as empty; 0, false and an empty string do not.
bool isEmptyValue(const Json& value)
{
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

/** The member's value, or null when the object has no such member. */
const Json* member(const Json& object, const char* key)
{
    // The pointer given back looks into the object itself, so it is good only while the parsed
    // tree lives.
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

/** The number as an int32 when it is a whole number in [low, high]; nothing otherwise. */
std::optional<std::int32_t> wholeNumberIn(const Json& number, std::int32_t low, std::int32_t high)
{
    // The fraction is cut off rather than refused: 512.7 becomes 512.
    const double value = std::trunc(number.get<double>());
    // The negated form also turns away NaN, which fails every comparison. Testing the double
    // before the cast matters, as casting a value outside the int32 range is undefined.
    if (!(value >= low && value <= high))
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Expects the four required members to be present with the right types, which
// parseStandaloneSettings checks first. A refused number leaves its field as it came in, at the
// default.
void takeAudioValues(const Json& audio, StandaloneSettings& settings, std::ostream& errors)
{
    settings.audioDevice = audio["audio_device"].get<std::string>();
    settings.audioOutput = audio["audio_output"].get<std::string>();

    const double rate = audio["sampling_rate"].get<double>();
    // 0 lies below the range but is let through, since it stands for the device's own rate.
    if (rate == 0.0 || (rate >= kMinStoredSampleRate && rate <= kMaxStoredSampleRate))
        settings.sampleRate = rate;
    else
        report(errors, "Sample rate out of range; the device's own is kept.");

    const auto size = wholeNumberIn(audio["buffer_size"], 0, kMaxStoredBufferSize);
    // 0 passes, 1 to 15 are refused here, and sizes above 32768 or below 0 have already come back
    // as nothing. No power of two is asked for, so 100 is kept.
    if (size && (*size == 0 || *size >= kMinStoredBufferSize))
        settings.bufferSize = *size;
    else
        report(errors, "Buffer size out of range; the device's own is kept.");

    // This member is optional: when it is absent or no number, the first pair stays without a
    // message.
    const Json* pair = member(audio, "output_channel_index");
    if (pair != nullptr && pair->is_number())
    {
        // -1 is accepted because formatStandaloneSettings writes it when no pair is active; it
        // becomes pair 0 silently, while -2 is reported.
        const auto index = wholeNumberIn(*pair, -1, kMaxStoredOutputPair);
        if (index)
            settings.outputChannelIndex = *index < 0 ? 0 : *index;
        else
            report(errors, "Output channel index out of range; the first pair is used.");
    }
}

} // namespace

StandaloneSettingsRead parseStandaloneSettings(std::string_view text, std::ostream& errors)
{
    const StandaloneSettingsRead defaults;
    // The last argument turns parse exceptions off, so broken text comes back as a discarded
    // value.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded())
    {
        report(errors, "Parsing error.");
        return defaults;
    }
    // A top level that is no object has no version either.
    const Json* version = root.is_object() ? member(root, "version") : nullptr;
    if (version == nullptr || isEmptyValue(*version))
    {
        report(errors, "No version.");
        return defaults;
    }
    if (!version->is_string() || version->get<std::string>() != kVersion)
    {
        report(errors, "Wrong settings version.");
        return defaults;
    }

    // The root is surely an object here, since a version was found in it.
    const Json* audio = member(root, "audio");
    if (audio == nullptr || isEmptyValue(*audio) || !audio->is_object())
    {
        report(errors, "No audio settings.");
        return defaults;
    }
    // Presence is settled before the types are tested below, because operator[] on a const object
    // must not be given a missing key.
    for (const char* key : {"audio_device", "audio_output", "sampling_rate", "buffer_size"})
    {
        const Json* value = member(*audio, key);
        if (value == nullptr || value->is_null())
        {
            report(errors, "Wrong audio settings.");
            return defaults;
        }
    }
    if (!(*audio)["audio_device"].is_string() || !(*audio)["audio_output"].is_string() ||
        !(*audio)["sampling_rate"].is_number() || !(*audio)["buffer_size"].is_number())
    {
        report(errors, "Wrong audio setting value.");
        return defaults;
    }

    StandaloneSettingsRead read;
    takeAudioValues(*audio, read.settings, errors);

    // Without a midi object the audio values just read are dropped too: the defaults are returned,
    // not what was read so far.
    const Json* midi = member(root, "midi");
    if (midi == nullptr || !midi->is_object())
    {
        report(errors, "No midi settings.");
        return defaults;
    }
    // Set before the loop, so a switch that is no boolean ends the loop but keeps the audio values
    // and the switches read before it.
    read.loaded = true;
    for (const auto& [name, enabled] : midi->items())
    {
        if (!enabled.is_boolean())
        {
            report(errors, "Wrong midi settings.");
            break;
        }
        read.settings.midiInputs.push_back({name, enabled.get<bool>()});
    }
    return read;
}

StandaloneSettingsRead readStandaloneSettingsFile(const juce::File& file, std::ostream& errors)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
        return {};
    // The length is passed along because the loaded bytes have no closing zero.
    return parseStandaloneSettings(std::string_view(static_cast<const char*>(bytes.getData()), bytes.getSize()),
                                   errors);
}

std::string formatStandaloneSettings(const StandaloneSettings& settings)
{
    Json midi = Json::object();
    for (const MidiInputSetting& input : settings.midiInputs)
        midi[input.name] = input.enabled;

    const Json root = {
        {"version", kVersion},
        {"audio",
         {{"audio_device", settings.audioDevice},
          {"audio_output", settings.audioOutput},
          {"sampling_rate", static_cast<double>(settings.sampleRate)},
          {"buffer_size", settings.bufferSize},
          {"output_channel_index", settings.outputChannelIndex}}},
        {"midi", midi},
    };
    // Names from the system may hold bytes that are not UTF-8; they are written replaced rather than refused.
    return root.dump(4, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool writeFileAtomically(const juce::File& file, const std::string& text)
{
    if (!file.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the rename. On an early return the temporary
        // file's destructor removes it.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk() || !out.write(text.data(), text.size()))
            return false;
        out.flush(); // also syncs the data to the disk before the rename makes it the file
        // Writes may only have filled the stream's buffer, so a full disk can show up first at the
        // flush.
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

juce::File getStandaloneDataFolder()
{
    // The framework's own user folder ignores XDG_CONFIG_HOME, so the variable is read here; like every XDG
    // variable it counts only when it holds an absolute path.
    juce::File config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        config = juce::File(juce::String::fromUTF8(xdg));
    else
        config = juce::File("~/.config");
    return config.getChildFile("Orrexa").getChildFile("Voltarium KX-4");
}

juce::File getStandaloneSettingsFile()
{
    return getStandaloneDataFolder().getChildFile("Settings").getChildFile("Standalone Settings.json");
}

} // namespace orx
