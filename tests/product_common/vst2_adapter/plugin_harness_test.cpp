// Both plug-in libraries through the dlopen harness: identity, every request of the dispatcher, capabilities, the
// private requests of our shells, the state chunk, bypass, and a library that cannot find its scripts.

#include "plugin_under_test.h"
#include "support/host_parameter_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace vst2_adapter_test
{
namespace
{

namespace protocol = orx::vst2_protocol;

// Each test runs once per entry of kBuilds, as a synth and as an effect, and gets a plug-in loaded
// for it alone, so parameters, names or chunks changed by one test never reach the next. The
// helpers only forward to the instance; where the two builds differ, a test picks its expectation
// with effect().
class PlugInHarness : public ::testing::TestWithParam<Build>
{
protected:
    // The library is checked before the instance so that a load failure reports the loader's own
    // error rather than a null entry point. A fatal failure here makes GoogleTest skip the test
    // body, so the tests may use plugIn without a check of their own.
    void SetUp() override
    {
        plugIn = std::make_unique<LoadedPlugIn>(GetParam());
        ASSERT_TRUE(plugIn->library.isLoaded()) << plugIn->library.error();
        ASSERT_TRUE(plugIn->ok()) << "VSTPluginMain answered null";
    }

    // The defaults send zeros and a null pointer, and some tests count on that: the bare effCanDo
    // call checks how a request without text is answered.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return plugIn->instance->dispatch(opcode, index, value, ptr, opt);
    }

    std::string text(VstInt32 opcode, VstInt32 index = 0) { return plugIn->instance->text(opcode, index); }

    bool effect() const { return GetParam().effect; }

    // Made in SetUp and destroyed with the fixture, after each single test.
    std::unique_ptr<LoadedPlugIn> plugIn;
};

TEST_P(PlugInHarness, ExportsTheMimeCoreUnderItsLiborxNameOnly)
{
    // A null entry means the name cannot be looked up, so a build that adds the prefixed name but
    // still exposes a plain one fails here.
    EXPECT_NE(plugIn->library.entry("luaopen_liborx_mime_core"), nullptr);
    EXPECT_EQ(plugIn->library.entry("luaopen_mime_core"), nullptr);
    EXPECT_EQ(plugIn->library.entry("luaopen_socket_core"), nullptr);
}

TEST_P(PlugInHarness, DescribesItsBuild)
{
    const AEffect& fx = plugIn->effect();
    EXPECT_EQ(fx.magic, kEffectMagic);
    // CCONST packs the four characters into one integer, the first in the highest byte. Hosts find
    // the plug-in of a saved project by this number, so a change here breaks existing projects.
    EXPECT_EQ(fx.uniqueID, effect() ? CCONST('1', 'R', '7', 'A') : CCONST('X', 'D', '2', 'R'));
    EXPECT_EQ(fx.numPrograms, 1);
    // The builds number their parameters differently, and not by a fixed offset: later tests use
    // 22 against 18 for the tempo but 14 against 12 for a gain. A parameter added or moved means
    // revisiting those literals as well as these counts.
    EXPECT_EQ(fx.numParams, effect() ? 38 : 34);
    EXPECT_EQ(fx.numInputs, effect() ? 2 : 0);
    EXPECT_EQ(fx.numOutputs, 2);
    EXPECT_EQ(fx.version, 1);
    // The editor bit is masked out below, so builds with and without an editor both pass; an extra
    // or absent flag among the others fails.
    const VstInt32 flags = effFlagsCanReplacing | effFlagsProgramChunks | (effect() ? 0 : effFlagsIsSynth);
    EXPECT_EQ(fx.flags & ~effFlagsHasEditor, flags);
    // One internal block of the engine at the rate of the last resume: floor(0.0005 × 48000).
    EXPECT_EQ(fx.initialDelay, 24);

    EXPECT_EQ(text(effGetEffectName), effect() ? "Voltarium KX-4 Effect" : "Voltarium KX-4 Synth");
    EXPECT_EQ(text(effGetProductString), effect() ? "Voltarium KX-4 Effect" : "Voltarium KX-4 Synth");
    EXPECT_EQ(text(effGetVendorString), "Orrexa");
    EXPECT_EQ(dispatch(effGetVendorVersion), 131074);
    EXPECT_EQ(dispatch(effGetPlugCategory), effect() ? kPlugCategEffect : kPlugCategSynth);
}

TEST_P(PlugInHarness, AnswersTheNumberedRequests)
{
    // Both property rows write into this one struct, and only their return values are compared.
    // Index 33 is the synth's last parameter and lies inside the effect's 38, while 38 is past the
    // end of both builds.
    VstParameterProperties properties{};
    const struct
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        VstIntPtr expected;
    } cases[] = {
        {effGetProgram, 0, 0, nullptr, 0},
        {effSetProgram, 0, 0, nullptr, 0},
        {effCanBeAutomated, 3, 0, nullptr, 1},
        {effCanBeAutomated, 33, 0, nullptr, 0}, // a spare place
        {effCanBeAutomated, 38, 0, nullptr, 0}, // beyond the last
        {effGetParameterProperties, 0, 0, &properties, 1},
        {effGetParameterProperties, 38, 0, &properties, 0},
        {effGetVstVersion, 0, 0, nullptr, kVstVersion},
        {effEditKeyDown, 'a', 0, nullptr, 0},
        {effEditKeyUp, 'a', 0, nullptr, 0},
        {effSetEditKnobMode, 0, 1, nullptr, 0},
        {effEditIdle, 0, 0, nullptr, 0},
        {effGetNumMidiInputChannels, 0, 0, nullptr, 1},
        {effGetNumMidiOutputChannels, 0, 0, nullptr, 0},
        {effSetBypass, 0, 1, nullptr, 0}, // 0 also when the effect build starts its ramp
        {effSetBypass, 0, 0, nullptr, 0},
        {effOpen, 0, 0, nullptr, 0},
        {effMainsChanged, 0, 0, nullptr, 0},
        {effMainsChanged, 0, 1, nullptr, 0},
        {100123, 0, 0, nullptr, 0},
    };
    // The rows run from top to bottom on one instance, so their order matters: bypass goes on and
    // then off, and the mains go off and then on, which leaves the plug-in resumed.
    for (const auto& c : cases)
        EXPECT_EQ(dispatch(c.opcode, c.index, c.value, c.ptr), c.expected) << "opcode " << c.opcode;
}

TEST_P(PlugInHarness, ProgramNameKeepsTwentyFourCharacters)
{
    EXPECT_EQ(text(effGetProgramName), "Default");
    // Thirty-two characters, of which the twenty-fourth is the last letter of "thirty". It is an
    // array because the dispatcher takes a non-const pointer.
    char name[] = "A program name of thirty-two ch.";
    EXPECT_EQ(dispatch(effSetProgramName, 0, 0, name), 0);
    EXPECT_EQ(text(effGetProgramName), "A program name of thirty");
}

TEST_P(PlugInHarness, ParametersStoreTheHostsValuesAndShowThem)
{
    AEffect& fx = plugIn->effect();
    const VstInt32 last = fx.numParams - 1;
    fx.setParameter(&fx, last, 0.25f);
    // Compared exactly: the host must read back the very value it set, without rounding to a step.
    EXPECT_EQ(fx.getParameter(&fx, last), 0.25f);
    fx.setParameter(&fx, fx.numParams, 0.75f); // beyond the last: ignored
    // Reading 0 where 0.75 was just sent shows that the write was dropped.
    EXPECT_EQ(fx.getParameter(&fx, fx.numParams), 0.0f);
    EXPECT_EQ(fx.getParameter(&fx, -1), 0.0f);

    EXPECT_FALSE(text(effGetParamName, 0).empty());
    EXPECT_EQ(text(effGetParamName, fx.numParams), "");
    EXPECT_EQ(text(effGetParamDisplay, fx.numParams), "");

    // Filled beforehand so that an empty result proves the adapter wrote a terminator; a buffer
    // left alone would still read "unchanged".
    char label[16] = "unchanged";
    dispatch(effGetParamLabel, fx.numParams, 0, label);
    EXPECT_STREQ(label, "");

    // Displays never pass 8 bytes, whatever value the host stored.
    for (float value : {0.0f, 0.5f, 1.0f, -3.0f, 7.0f, NAN})
    {
        for (VstInt32 i = 0; i < fx.numParams; ++i)
        {
            fx.setParameter(&fx, i, value);
            char display[64];
            // With every byte set to 'x', a length below 8 means the terminator was written within
            // the first eight bytes. The spare room up to 64 lets a longer text show up as a
            // failed check.
            std::memset(display, 'x', sizeof display);
            dispatch(effGetParamDisplay, i, 0, display);
            EXPECT_LT(std::strlen(display), 8u) << "parameter " << i << " at " << value;
        }
    }
}

TEST_P(PlugInHarness, EveryParameterTellsItsUnitStepsAndWhetherItIsAutomated)
{
    AEffect& fx = plugIn->effect();
    const std::vector<kx4::testing::HostParameterRow> rows = kx4::testing::ExpectedHostParameters(effect());
    // Fatal, because the loop below uses one index for both the expected rows and the plug-in's
    // parameters.
    ASSERT_EQ(static_cast<VstInt32>(rows.size()), fx.numParams);
    std::cout << "VST2 " << (effect() ? "effect" : "synth")
              << ": index | name | label | automatable | flags | integers | category | display of default\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const kx4::testing::HostParameterRow& row = rows[i];
        const auto index = static_cast<VstInt32>(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(effGetParamName, index), row.name);
        // A stepped parameter displays the name of its step, so its label stays empty even when
        // the row has a unit.
        EXPECT_EQ(text(effGetParamLabel, index), row.steps > 0 ? "" : row.unit);
        EXPECT_EQ(dispatch(effCanBeAutomated, index), row.spare ? 0 : 1);

        VstParameterProperties properties{};
        ASSERT_EQ(dispatch(effGetParameterProperties, index, 0, &properties), 1);
        EXPECT_EQ((properties.flags & kVstParameterIsSwitch) != 0, row.isSwitch);
        EXPECT_EQ((properties.flags & kVstParameterUsesIntegerMinMax) != 0, row.steps > 0);
        // The integer range counts steps from zero: three steps give 0 to 2 in increments of 1.
        if (row.steps > 0)
        {
            EXPECT_EQ(properties.minInteger, 0);
            EXPECT_EQ(properties.maxInteger, row.steps - 1);
            EXPECT_EQ(properties.stepInteger, 1);
        }
        // Category 0 means no category, which is expected of the spare places alone.
        EXPECT_EQ(properties.category != 0, !row.spare);
        EXPECT_EQ((properties.flags & kVstParameterSupportsDisplayCategory) != 0, !row.spare);

        // The display of the default: a step's name, or the number in the unit.
        const std::string shown = text(effGetParamDisplay, index);
        if (row.steps > 0)
        {
            // For stepped rows defaultValue serves as the index into valueNames, so the table must
            // keep it between 0 and steps - 1. Defaults of the other parameters are only printed,
            // not compared.
            EXPECT_EQ(shown, row.valueNames[static_cast<std::size_t>(row.defaultValue)]);
        }
        std::cout << "  " << i << " | " << row.name << " | " << text(effGetParamLabel, index) << " | "
                  << dispatch(effCanBeAutomated, index) << " | " << properties.flags << " | " << properties.minInteger
                  << ".." << properties.maxInteger << " | " << properties.categoryLabel << " ("
                  << properties.numParametersInCategory << ") | " << shown << "\n";
    }
    // The categories, in the order their groups first come: the clock's four parameters share the last.
    VstParameterProperties tempo{};
    ASSERT_EQ(dispatch(effGetParameterProperties, effect() ? 22 : 18, 0, &tempo), 1);
    EXPECT_STREQ(tempo.categoryLabel, "Clock");
    EXPECT_EQ(tempo.numParametersInCategory, 4);
    // Numbering starts at 1, so the clock is the fourth group of the effect and the third of the
    // synth.
    EXPECT_EQ(tempo.category, effect() ? 4 : 3);

    // A value in the units, shown: 90 BPM, a gain at its floor, half left.
    fx.setParameter(&fx, effect() ? 22 : 18, static_cast<float>(std::log(90.0 / 5.0) / std::log(100.0)));
    // The value set above inverts a logarithmic scale of 5 to 500: ln(18) / ln(100) is about
    // 0.628, and 5 × 100^0.628 gives 90 again.
    EXPECT_EQ(text(effGetParamDisplay, effect() ? 22 : 18), "90.0");
    fx.setParameter(&fx, effect() ? 14 : 12, 0.0f);
    EXPECT_EQ(text(effGetParamDisplay, effect() ? 14 : 12), "-inf");
    fx.setParameter(&fx, effect() ? 7 : 5, 0.25f);
    // A quarter of the travel is halfway from the left end to the centre, hence -50 on a scale
    // that reads 0 in the middle.
    EXPECT_EQ(text(effGetParamDisplay, effect() ? 7 : 5), "-50.0");
}

TEST_P(PlugInHarness, CanDoAnswers)
{
    // The empty text and "receiveVstEventsX" check that a capability is matched as a whole and not
    // by its beginning.
    const struct
    {
        const char* capability;
        VstIntPtr expected;
    } cases[] = {
        {"receiveVstEvents", 1},          {"receiveVstMidiEvent", 1}, {"receiveVstEvent", 1},
        {"receiveVstMidiEvents", 1},      {"receiveVstTimeInfo", 1},  {"NKSCallbacks", 1},
        {"orxIOConfig", 1},               {"bypass", 0}, // a foreign host never gets bypass
        {"orxIsRunningOnVST3Wrapper", 1}, {"sendVstEvents", 0},       {"", 0},
        {"receiveVstEventsX", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plugIn->instance->canDo(c.capability), c.expected) << c.capability;
    EXPECT_EQ(dispatch(effCanDo), 0); // no text at all
}

TEST_P(PlugInHarness, PinPropertiesFollowThePinLists)
{
    VstPinProperties pin{};
    // A marker value, checked after the call to show that the adapter does not write this field.
    pin.arrangementType = 77;
    // The index counts channels, not pins: 1 is the right channel of the single stereo output pin,
    // and 2 is already out of range.
    EXPECT_EQ(dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Output");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    EXPECT_EQ(pin.arrangementType, 77); // left as the host gave it
    EXPECT_EQ(dispatch(effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(dispatch(effGetOutputProperties, 0, 0, nullptr), 0);

    VstPinProperties input{};
    EXPECT_EQ(dispatch(effGetInputProperties, 0, 0, &input), effect() ? 1 : 0);
    // The struct starts zeroed, so the synth's refused request must leave the label empty.
    EXPECT_STREQ(input.label, effect() ? "Input" : "");
}

TEST_P(PlugInHarness, VendorRequestsOfOurShells)
{
    char shortName[32];
    std::memset(shortName, 'x', sizeof shortName);
    EXPECT_EQ(dispatch(effVendorSpecific, protocol::kShortProductNameRequest, 0, shortName), 1);
    EXPECT_STREQ(shortName, "Voltarium KX4");
    // The name takes 13 characters and a terminator; byte 16 is the first one past the field, and
    // must keep its filler.
    EXPECT_EQ(shortName[16], 'x'); // the field is 16 bytes
    EXPECT_EQ(dispatch(effVendorSpecific, protocol::kShortProductNameRequest, 0, nullptr), 0);
    char longName[128] = {};
    // Answered with 0 although the index is valid and a buffer is supplied along with its length.
    EXPECT_EQ(dispatch(effVendorSpecific, protocol::kLongParameterNameRequest, 0, longName, 128.0f), 0);

    // One integer carries two numbers: the pin in the upper bits and the command in the lower 16,
    // so pin 1 with command c is sent as 65536 + c. The selector travels in the float argument and
    // chooses between inputs and outputs.
    const auto query = [&](float selector, VstIntPtr pinIndex, VstIntPtr command, void* answer) {
        return dispatch(effVendorSpecific, protocol::kIoDescriptorQuery, (pinIndex << 16) | command, answer, selector);
    };
    // The answer goes through an untyped pointer, so each variable must have the width its command
    // writes: 64 bits for the pin count, 32 for the channel count, a pointer for the name.
    // Starting at -1 shows whether anything was written.
    std::int64_t count = -1;
    EXPECT_EQ(query(0.5f, 0, protocol::kPinCount, &count), 0); // not a selector: not a query
    EXPECT_EQ(count, -1);
    EXPECT_EQ(query(protocol::kInputPinsSelector, 0, protocol::kPinCount, nullptr), 0);

    // The selectors as the shells send them: 0.898778 for the inputs, 0.898008 for the outputs.
    EXPECT_EQ(query(0.898778f, 0, protocol::kPinCount, &count), 1);
    EXPECT_EQ(count, effect() ? 1 : 0);
    EXPECT_EQ(query(0.898008f, 0, protocol::kPinCount, &count), 1);
    EXPECT_EQ(count, 1);

    const char* name = nullptr;
    // The answer is a pointer to the text rather than a copy into a buffer, and the caller does
    // not free it.
    EXPECT_EQ(query(protocol::kOutputPinsSelector, 0, protocol::kPinName, &name), 1);
    EXPECT_STREQ(name, "Output");
    std::int32_t channels = 0;
    EXPECT_EQ(query(protocol::kOutputPinsSelector, 0, protocol::kPinChannelCount, &channels), 1);
    EXPECT_EQ(channels, 2);
    protocol::IoPinRecord record{};
    EXPECT_EQ(query(protocol::kInputPinsSelector, 0, protocol::kPinRecord, &record), effect() ? 1 : 0);
    if (effect())
    {
        EXPECT_EQ(record.channels, 2);
        EXPECT_STREQ(record.name, "Input");
    }
    // Each direction has at most one pin, so pin 1 is refused. The last query names an existing
    // pin but a command that is not answered.
    EXPECT_EQ(query(protocol::kOutputPinsSelector, 1, protocol::kPinName, &name), 0);
    EXPECT_EQ(query(protocol::kOutputPinsSelector, 1, protocol::kPinChannelCount, &channels), 0);
    EXPECT_EQ(query(protocol::kOutputPinsSelector, 0, 9, &channels), 0);
}

TEST_P(PlugInHarness, ChunkRoundTripsAndBadChunksAreRefusedWithoutHarm)
{
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    // The chunk's memory belongs to the plug-in and a later effGetChunk may replace it, so the
    // bytes are copied before anything else is dispatched.
    const std::string saved(static_cast<const char*>(data), static_cast<std::size_t>(size));

    std::string copy = saved;
    // An accepted chunk is answered with its size and a refused one with 0.
    EXPECT_EQ(dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data()), size);

    std::string garbage = "this is not a state }}} \x01\x02";
    EXPECT_EQ(dispatch(effSetChunk, 0, static_cast<VstIntPtr>(garbage.size()), garbage.data()), 0);
    std::string truncated = saved.substr(0, saved.size() / 2);
    EXPECT_EQ(dispatch(effSetChunk, 0, static_cast<VstIntPtr>(truncated.size()), truncated.data()), 0);
    // A length of zero with a valid pointer and a null pointer with a length are refused
    // separately, since either could slip past a check of the other.
    EXPECT_EQ(dispatch(effSetChunk, 0, 0, copy.data()), 0);
    EXPECT_EQ(dispatch(effSetChunk, 0, 16, nullptr), 0);

    // The instance still holds and renders its state.
    data = nullptr;
    const VstIntPtr again = dispatch(effGetChunk, 0, 0, &data);
    // The size is checked first, then every byte: after four refusals the state must serialise
    // exactly as it did before them.
    ASSERT_EQ(again, size);
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<std::size_t>(again)), saved);
    const auto rendered = plugIn->render(512);
    for (float x : rendered[0])
        ASSERT_TRUE(std::isfinite(x));
}

// The build's name becomes the test's suffix, so names in kBuilds must be unique and contain only
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Builds, PlugInHarness, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlugInWithoutScripts, EntryPointAnswersNullAndSaysWhy)
{
    for (const Build& build : kBuilds)
    {
        // Declared before the instance and therefore destroyed after it, so the plug-in's code
        // stays loaded while the instance is torn down.
        Vst2Library library(build.library);
        ASSERT_TRUE(library.isLoaded()) << library.error();
        ScopedScriptsFromSourceTree installedOnly(false); // the data root of this build holds no product
        ::testing::internal::CaptureStderr();
        // The constructor calls the entry point, so the script setting and the capture must both
        // be in place by now. The capture ends before the checks, which keeps it to what creation
        // printed.
        Vst2Instance instance(library.entry());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(instance.effect(), nullptr) << build.name;
        EXPECT_NE(said.find("could not be created"), std::string::npos) << said;
    }
}

TEST(PlugInInstances, TwoInstancesOfOneLibraryLiveTogether)
{
    LoadedPlugIn first(kSynthBuild);
    ASSERT_TRUE(first.ok());
    // Made from the first one's library, so both instances share its code and any globals it has.
    Vst2Instance second(first.library.entry());
    ASSERT_NE(second.effect(), nullptr);
    EXPECT_EQ(second.effect()->numParams, first.effect().numParams);
    EXPECT_EQ(second.close(), 1);
    // Rendering after the second has closed shows that closing one instance does not take down
    // what the other still uses.
    const auto rendered = first.render(256);
    for (float x : rendered[0])
        ASSERT_TRUE(std::isfinite(x));
}

} // namespace
} // namespace vst2_adapter_test
