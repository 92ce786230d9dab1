// The settings file's text: every key, the reader's failures with their one line each, numbers out of range,
// the writer's form, and the atomic write.

#include "standalone/standalone_settings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using orx::MidiInputSetting;
using orx::StandaloneSettings;

// The parser's text has to match this to the character, the space before the colon included: Line
// builds whole expected messages from it, and the range test counts its occurrences to count
// messages.
constexpr const char* kPrefix = "Error in standalone settings : ";

// What the parser returned beside everything it wrote to its error stream, so that a test can
// check the values and the messages of the same run.
struct Parsed
{
    orx::StandaloneSettingsRead read;
    std::string errors;
};

Parsed Parse(std::string_view text)
{
    std::ostringstream errors;
    // The braces evaluate their parts from left to right, so the stream is read only after the
    // parser has written to it. With the two members swapped, the errors would always be empty.
    Parsed parsed{orx::parseStandaloneSettings(text, errors), errors.str()};
    return parsed;
}

// The complete expected output for one message. Tests compare it for equality with the whole
// stream, so a second message or a missing newline fails them too.
std::string Line(const std::string& message)
{
    return kPrefix + message + "\n";
}

// Splices both arguments in as raw JSON, without quoting or checking them. That lets a test pass
// null, an array or a wrongly typed member as easily as a good object.
std::string WithAudio(const std::string& audio, const std::string& midi = "{}")
{
    return R"({"version": "0.0.1", "audio": )" + audio + R"(, "midi": )" + midi + "}";
}

// Output channel index 1 differs from the 0 that an absent index gives, so a test that finds 1
// knows the value was read.
const std::string kGoodAudio =
    R"({"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000.0, "buffer_size": 256, "output_channel_index": 1})";

TEST(StandaloneSettings, AFullFileGivesEveryValue)
{
    const Parsed parsed = Parse(WithAudio(kGoodAudio, R"({"Keys": true, "Pads": false})"));
    EXPECT_EQ(parsed.errors, "");
    ASSERT_TRUE(parsed.read.loaded);
    const StandaloneSettings& s = parsed.read.settings;
    EXPECT_EQ(s.audioDevice, "JACK");
    EXPECT_EQ(s.audioOutput, "system");
    EXPECT_EQ(s.sampleRate, 48000.0);
    EXPECT_EQ(s.bufferSize, 256);
    EXPECT_EQ(s.outputChannelIndex, 1);
    // The input that is switched off is kept with its false, not dropped from the list.
    EXPECT_EQ(s.midiInputs, (std::vector<MidiInputSetting>{{"Keys", true}, {"Pads", false}}));
}

// Every failure before "midi" gives the defaults and an unloaded file, with exactly one line.
TEST(StandaloneSettings, EachBrokenFileGivesItsOneLineAndTheDefaults)
{
    // The audio part is good here, so the parser gets as far as looking for "midi" and its absence
    // is the only fault.
    const std::string noMidi = R"({"version": "0.0.1", "audio": )" + kGoodAudio + "}";
    // The checks run in the order version, audio, midi, and the first to fail gives the one
    // message. Within audio, a missing or null required member is "Wrong audio settings.", while a
    // member of the wrong type is "Wrong audio setting value.". The cut after 60 characters falls
    // inside the name "audio_output", so the text is not valid JSON.
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "Parsing error."},
        {WithAudio(kGoodAudio).substr(0, 60), "Parsing error."}, // a file cut off mid-write
        {"\xff\xfe{}", "Parsing error."},
        {"[1, 2]", "No version."},
        {R"({"audio": {}, "midi": {}})", "No version."},
        {R"({"version": null})", "No version."},
        {R"({"version": {}})", "No version."},
        {R"({"version": []})", "No version."},
        {R"({"version": "0.0.2", "audio": )" + kGoodAudio + R"(, "midi": {}})", "Wrong settings version."},
        {R"({"version": 1})", "Wrong settings version."},
        {R"({"version": "0.0.1"})", "No audio settings."},
        {R"({"version": "0.0.1", "audio": null})", "No audio settings."},
        {R"({"version": "0.0.1", "audio": []})", "No audio settings."},
        {R"({"version": "0.0.1", "audio": "JACK"})", "No audio settings."},
        {WithAudio(R"({"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000})"),
         "Wrong audio settings."},
        {WithAudio(R"({"audio_device": "JACK", "audio_output": null, "sampling_rate": 48000, "buffer_size": 256})"),
         "Wrong audio settings."},
        {WithAudio(R"({"audio_device": 3, "audio_output": "system", "sampling_rate": 48000, "buffer_size": 256})"),
         "Wrong audio setting value."},
        {WithAudio(
             R"({"audio_device": "JACK", "audio_output": "system", "sampling_rate": "48000", "buffer_size": 256})"),
         "Wrong audio setting value."},
        {WithAudio(
             R"({"audio_device": "JACK", "audio_output": "system", "sampling_rate": 48000, "buffer_size": true})"),
         "Wrong audio setting value."},
        {noMidi, "No midi settings."},
        {WithAudio(kGoodAudio, "null"), "No midi settings."},
        {WithAudio(kGoodAudio, "[true]"), "No midi settings."},
    };
    for (const auto& c : cases)
    {
        const Parsed parsed = Parse(c.text);
        EXPECT_EQ(parsed.errors, Line(c.message)) << c.text;
        EXPECT_FALSE(parsed.read.loaded) << c.text;
        // This also holds for the last three cases, whose audio part is good: without a usable
        // "midi" object, the audio values already given are not returned.
        EXPECT_EQ(parsed.read.settings, StandaloneSettings{}) << c.text;
    }
}

TEST(StandaloneSettings, ABadMidiMemberKeepsWhatCameBeforeIt)
{
    // Members are taken in ascending name order: "A" and "B" before the bad "C", "D" never.
    const Parsed parsed = Parse(WithAudio(kGoodAudio, R"({"D": true, "C": 1, "B": false, "A": true})"));
    EXPECT_EQ(parsed.errors, Line("Wrong midi settings."));
    // Unlike a missing "midi" object, a bad member inside it leaves the file loaded, so a message
    // alone does not mean that the defaults are in use.
    EXPECT_TRUE(parsed.read.loaded);
    EXPECT_EQ(parsed.read.settings.audioDevice, "JACK");
    EXPECT_EQ(parsed.read.settings.midiInputs, (std::vector<MidiInputSetting>{{"A", true}, {"B", false}}));
}

TEST(StandaloneSettings, TheOutputPairIsOptionalAndMinusOneMeansTheFirst)
{
    // Left without its closing brace, so that each variant can append an index member, or nothing,
    // before closing the object.
    const std::string base =
        R"({"audio_device": "ALSA", "audio_output": "hw", "sampling_rate": 44100, "buffer_size": 512)";
    // Absent, -1 and the string "2" all give 0 without a message. The string is not converted, and
    // it is not an error as it would be for the sampling rate or the buffer size.
    for (const std::string& pair : {std::string(), std::string(R"(, "output_channel_index": -1)"),
                                    std::string(R"(, "output_channel_index": "2")")})
    {
        const Parsed parsed = Parse(WithAudio(base + pair + "}"));
        EXPECT_EQ(parsed.errors, "") << pair;
        EXPECT_TRUE(parsed.read.loaded);
        EXPECT_EQ(parsed.read.settings.outputChannelIndex, 0) << pair;
    }
    const Parsed whole = Parse(WithAudio(base + R"(, "output_channel_index": 2.9})"));
    // A fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(whole.read.settings.outputChannelIndex, 2);
}

// A number out of its range falls back to its own default with one line; the rest of the file still counts.
TEST(StandaloneSettings, NumbersOutOfRangeFallBackOneByOne)
{
    // The numbers are kept as text to reach the parser exactly as written. The accepted ranges,
    // ends included, are 8000 to 768000 for the rate, 16 to 32768 for the size and 0 to 127 for
    // the index; 0 is also accepted for the rate and the size. For 4294967296 the line count
    // matters most: cut to 32 bits it would be 0 as well, but without a message.
    const struct
    {
        const char* rate;
        const char* size;
        const char* pair;
        double expectedRate;
        int expectedSize;
        int expectedPair;
        int lines;
    } cases[] = {
        {"0", "0", "0", 0.0, 0, 0, 0}, // keep the device's own
        {"8000", "16", "127", 8000.0, 16, 127, 0},
        {"768000", "32768", "3", 768000.0, 32768, 3, 0},
        {"-44100", "512", "0", 0.0, 512, 0, 1},
        {"1e300", "512", "0", 0.0, 512, 0, 1},
        {"44100", "-256", "0", 44100.0, 0, 0, 1},
        {"44100", "8", "0", 44100.0, 0, 0, 1},
        {"44100", "1e12", "0", 44100.0, 0, 0, 1},
        {"44100", "512", "-2", 44100.0, 512, 0, 1},
        {"44100", "512", "4294967296", 44100.0, 512, 0, 1},
        {"7999.9", "40000", "128", 0.0, 0, 0, 3},
    };
    for (const auto& c : cases)
    {
        const std::string audio = std::string(R"({"audio_device": "ALSA", "audio_output": "hw", "sampling_rate": )") +
                                  c.rate + R"(, "buffer_size": )" + c.size + R"(, "output_channel_index": )" + c.pair +
                                  "}";
        const Parsed parsed = Parse(WithAudio(audio, R"({"Keys": true})"));
        EXPECT_TRUE(parsed.read.loaded) << audio;
        EXPECT_EQ(parsed.read.settings.sampleRate, c.expectedRate) << audio;
        EXPECT_EQ(parsed.read.settings.bufferSize, c.expectedSize) << audio;
        EXPECT_EQ(parsed.read.settings.outputChannelIndex, c.expectedPair) << audio;
        // The MIDI input is still read after a bad audio number, so the fallback does not stop the
        // parser.
        EXPECT_EQ(parsed.read.settings.midiInputs.size(), 1u) << audio;
        int lines = 0;
        // Each search starts one character past the previous match, so the last row's three bad
        // numbers are counted as three lines.
        for (std::size_t at = 0; (at = parsed.errors.find(kPrefix, at)) != std::string::npos; ++at)
            ++lines;
        EXPECT_EQ(lines, c.lines) << audio << "\n" << parsed.errors;
    }
}

TEST(StandaloneSettings, TheWriterSortsKeysIndentsByFourAndReadsBack)
{
    StandaloneSettings s;
    s.audioDevice = "JACK";
    s.audioOutput = "system";
    s.sampleRate = 48000.0;
    s.bufferSize = 256;
    s.outputChannelIndex = -1;
    // "Pads" is there twice on purpose: the later entry wins, so the text has it once, as true,
    // and sorted after "Keys".
    s.midiInputs = {{"Pads", false}, {"Keys", true}, {"Pads", true}};
    const std::string text = orx::formatStandaloneSettings(s);
    EXPECT_EQ(text, R"({
    "audio": {
        "audio_device": "JACK",
        "audio_output": "system",
        "buffer_size": 256,
        "output_channel_index": -1,
        "sampling_rate": 48000.0
    },
    "midi": {
        "Keys": true,
        "Pads": true
    },
    "version": "0.0.1"
}
)");
    const Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.errors, "");
    EXPECT_TRUE(parsed.read.loaded);
    // The writer puts out -1 as it stands and the reader turns it into 0, so this one value does
    // not come back as it was set.
    EXPECT_EQ(parsed.read.settings.outputChannelIndex, 0);
    EXPECT_EQ(parsed.read.settings.midiInputs, (std::vector<MidiInputSetting>{{"Keys", true}, {"Pads", true}}));
}

TEST(StandaloneSettings, TheFileIsReplacedWholeOrNotAtAll)
{
    // Only the unique path is wanted: the object creates nothing there, and the test uses the path
    // as a folder.
    const juce::TemporaryFile folder;
    const juce::File file = folder.getFile().getChildFile("Settings").getChildFile("Standalone Settings.json");

    // Missing: the defaults, no message.
    std::ostringstream errors;
    EXPECT_FALSE(orx::readStandaloneSettingsFile(file, errors).loaded);
    EXPECT_EQ(errors.str(), "");

    // The "Settings" folder does not exist yet, so this write also has to make it.
    ASSERT_TRUE(orx::writeFileAtomically(file, "first"));
    ASSERT_TRUE(orx::writeFileAtomically(file, "second, longer"));
    EXPECT_EQ(file.loadFileAsString(), "second, longer");
    // Nothing but the file is left in its folder.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(
                  juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              1);
    // Counted again with hidden files included, so a leftover temporary file whose name begins
    // with a dot would show.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // A write that cannot complete (here the rename, onto a folder of that name) leaves what was there, and no
    // temporary file behind.
    const juce::File blocked = folder.getFile().getChildFile("Blocked").getChildFile("Standalone Settings.json");
    // Creating "kept" also makes its parent folders, so the target's own name becomes a folder
    // with something in it, which a rename cannot replace with a file.
    ASSERT_TRUE(blocked.getChildFile("kept").create());
    EXPECT_FALSE(orx::writeFileAtomically(blocked, "third"));
    EXPECT_TRUE(blocked.getChildFile("kept").existsAsFile());
    // The one entry is the blocking folder itself.
    EXPECT_EQ(blocked.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // A folder that cannot be made fails before touching anything.
    const juce::File underAFile = file.getChildFile("Standalone Settings.json");
    EXPECT_FALSE(orx::writeFileAtomically(underAFile, "fourth"));
    EXPECT_EQ(file.loadFileAsString(), "second, longer");
    // The temporary file object's own clean-up does not remove a folder that still has contents,
    // so the tree is deleted here.
    folder.getFile().deleteRecursively();
}

TEST(StandaloneSettings, TheFileLivesUnderTheUsersConfigurationFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may change or invalidate the text that getenv pointed
    // to.
    const std::string kept = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
    EXPECT_EQ(orx::getStandaloneSettingsFile().getFullPathName(),
              "/tmp/config/Orrexa/Voltarium KX-4/Settings/Standalone Settings.json");
    setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    // JUCE expands the leading "~" to the user's home folder, so the expected path fits whichever
    // user runs the test.
    EXPECT_EQ(orx::getStandaloneDataFolder(), juce::File("~/.config/Orrexa/Voltarium KX-4"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(orx::getStandaloneDataFolder(), juce::File("~/.config/Orrexa/Voltarium KX-4"));
    // The variable is already unset here, so only an earlier value needs putting back. The checks
    // above are EXPECT, not ASSERT, so a failed one does not skip this.
    if (old != nullptr)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
}

} // namespace
