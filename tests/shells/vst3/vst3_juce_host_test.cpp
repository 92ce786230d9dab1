// Both VST 3 bundles in JUCE's own VST 3 hosting, as a musician's host loads them: what the scan reports, buses,
// parameters and their ids, the MIDI mapping, latency at two rates, sound from a MIDI note, the effect passing
// audio, states moved between instances (also as VST2 banks and with the bypass marker), and the editor inside the
// host's window.

#include "support/message_loop.h"
#include "support/screenshot.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include "support/host_parameter_table.h"
#include "support/x_desktop.h"

#include "shells/vst3/utf_text.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace vst3_host_test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using kx4::testing::DistinctColours;
using kx4::testing::PumpUntil;

constexpr int kBlock = 512;

struct Bundle
{
    const char* name;
    const char* path;
    bool effect;
    // Also the base of the other ids: N to N + 2079 are the hidden MIDI parameters (16 channels of
    // 130 controllers), N + 2080 is the program change and N + 2081 the effect's bypass.
    int engineParameters; // N
};

const Bundle kSynth{"synth", VOLTARIUM_KX4_VST3_SYNTH, false, 34};
const Bundle kEffect{"effect", VOLTARIUM_KX4_VST3_EFFECT, true, 38};
// Copies the two bundles above, so it has to stay below them: objects in one file are initialised
// in order.
const Bundle kBundles[] = {kSynth, kEffect};

/** The clock's tempo: a host parameter the state carries. */
int TempoId(const Bundle& bundle)
{
    // The division lies three places further on in both bundles, which the tests use as TempoId +
    // 3.
    return bundle.effect ? 22 : 18;
}

/** Scripts from the source tree, JUCE's GUI and an X error handler that lets harmless errors pass. */
class Vst3Host : public ::testing::Test
{
protected:
    // The member juce_ is built before this body runs, so the error handler goes in after JUCE's
    // GUI has started, and the variable is set before a test loads a bundle.
    Vst3Host()
    {
        kx4::testing::IgnoreXErrors();
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    }

    static juce::OwnedArray<juce::PluginDescription> Scan(const Bundle& bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, bundle.path);
        return types;
    }

    // Scans the bundle and creates its first type, already prepared for playing at the given rate.
    // An empty scan or a failed creation gives null, so callers assert on the result before using
    // it.
    static std::unique_ptr<juce::AudioPluginInstance> Load(const Bundle& bundle, double rate = 48000.0)
    {
        const auto types = Scan(bundle);
        if (types.isEmpty())
            return nullptr;
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription(*types[0], rate, kBlock, error);
        if (instance != nullptr)
            instance->prepareToPlay(rate, kBlock);
        return instance;
    }

    // As a fixture member it outlives the instances and editors local to a test body, which need
    // JUCE while they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce_;
};

// JUCE hands out the VST 3 component through a visitor. The pointer is borrowed, without a
// reference of its own, so it must not outlive the instance; it stays null if the instance does
// not visit as a VST 3 client.
IComponent* ComponentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        IComponent* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.component;
}

// Asks the component for another of its interfaces. queryInterface has already added a reference,
// and owned takes that one over without adding a second. The result is null if the interface is
// not offered. Tests that ask for IEditController rely on the component object answering for the
// controller too.
template <typename Interface>
IPtr<Interface> Query(juce::AudioPluginInstance& instance)
{
    Interface* result = nullptr;
    if (IComponent* component = ComponentOf(instance))
        component->queryInterface(Interface::iid, reinterpret_cast<void**>(&result));
    return owned(result);
}

std::string ToUtf8(const String128 text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)))
        .toStdString();
}

/** The component's own state, as the plug-in writes it. */
std::string StateOf(juce::AudioPluginInstance& instance)
{
    // A new MemoryStream starts with one reference, which owned takes over, so the stream is freed
    // on each way out.
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    // Goes to the component directly and not through JUCE's getStateInformation, so the bytes are
    // the plug-in's own without a host's container. A failure gives an empty string, which callers
    // check for.
    if (ComponentOf(instance)->getState(stream) != kResultOk)
        return {};
    return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
}

// Hands the raw bytes to the component and returns its verdict, which JUCE's setStateInformation
// does not report because it returns nothing.
tresult LoadState(juce::AudioPluginInstance& instance, const std::string& state)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    int32 written = 0;
    stream->write(const_cast<char*>(state.data()), static_cast<int32>(state.size()), &written);
    // Writing leaves the position at the end; without the rewind the plug-in would read an empty
    // state.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return ComponentOf(instance)->setState(stream);
}

std::string BigEndian(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

/** A VST2 bank as a VST2 host saves it, carrying the chunk. */
std::string Fxb(const std::string& chunk, const char* fxMagic = "FBCh")
{
    // The first size leaves out the magic and itself: the bank has 160 bytes plus the chunk, less
    // 8, which gives 152 plus the chunk.
    std::string bank = "CcnK" + BigEndian(static_cast<std::uint32_t>(152 + chunk.size())) + fxMagic + BigEndian(1) +
                       "XD2R" + BigEndian(1) + BigEndian(1);
    // The fields so far take 28 bytes. Zeros fill up to 156, so the chunk's size lands there and
    // its data at 160.
    bank.resize(156, '\0');
    return bank + BigEndian(static_cast<std::uint32_t>(chunk.size())) + chunk;
}

/** The state a VST 3 host keeps for a wrapped VST2 plug-in, around a bank. */
std::string WrappedVst2(const std::string& bank)
{
    // The header size of 8 covers the version and one zero field, so the bank starts at offset 16.
    return "VstW" + BigEndian(8) + BigEndian(1) + BigEndian(0) + bank;
}

/** Runs a few blocks so that what the engine's threads apply has arrived. */
void Settle(juce::AudioPluginInstance& instance, int blocks = 8)
{
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer none;
    for (int i = 0; i < blocks; ++i)
    {
        // processBlock leaves its output in the same buffer, which would otherwise be the effect's
        // input on the next pass.
        buffer.clear();
        instance.processBlock(buffer, none);
        // Gives other threads real time to work between blocks. This waits by the clock and not
        // for a signal: 8 blocks make at least 80 ms.
        juce::Thread::sleep(10);
    }
}

// Compares the scan's description with the loaded instance, then walks the controller's whole
// parameter list in id order, and last asks the MIDI mapping for ids in that same list.
TEST_F(Vst3Host, ScanBusesParametersAndMidiMapping)
{
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        const auto types = Scan(bundle);
        ASSERT_EQ(types.size(), 1);
        const juce::PluginDescription& description = *types[0];
        EXPECT_EQ(description.descriptiveName, bundle.effect ? "Voltarium KX-4 Effect" : "Voltarium KX-4 Synth");
        EXPECT_EQ(description.manufacturerName, "Orrexa");
        EXPECT_EQ(description.isInstrument, !bundle.effect);
        EXPECT_EQ(description.numInputChannels, bundle.effect ? 2 : 0);
        EXPECT_EQ(description.numOutputChannels, 2);

        auto instance = Load(bundle);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getBusCount(true), bundle.effect ? 1 : 0);
        ASSERT_EQ(instance->getBusCount(false), 1);
        EXPECT_EQ(instance->getBus(false, 0)->getName(), "Output");
        EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
        if (bundle.effect)
        {
            EXPECT_EQ(instance->getBus(true, 0)->getName(), "Input");
            EXPECT_EQ(instance->getTotalNumInputChannels(), 2);
        }
        EXPECT_TRUE(instance->acceptsMidi());
        EXPECT_EQ(instance->getBypassParameter() != nullptr, bundle.effect);

        auto controller = Query<IEditController>(*instance);
        ASSERT_TRUE(controller);
        const int n = bundle.engineParameters;
        // For the synth 34 + 2080 + 1 = 2115; for the effect 38 + 2080 + 1 + 1 = 2120, the last
        // being its bypass.
        const int count = n + 2081 + (bundle.effect ? 1 : 0);
        ASSERT_EQ(controller->getParameterCount(), count);
        // The synth must reach 34 - 14 = 20 and the effect 38 - 15 + 1 = 24, where the bypass is
        // the one extra. The MIDI parameters are hidden and the program change is neither
        // automatable nor read-only, so they do not count.
        int listed = 0; // as a host lists them: automatable or read-only (an output), and not hidden
        for (int index = 0; index < count; ++index)
        {
            ParameterInfo info{};
            ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
            // Index and id must agree, because other tests use TempoId both as a parameter id and
            // as an index into JUCE's parameter list.
            ASSERT_EQ(info.id, static_cast<ParamID>(index));
            EXPECT_EQ(info.unitId, 0);
            if ((info.flags & (ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly)) != 0 &&
                (info.flags & ParameterInfo::kIsHidden) == 0)
                ++listed;
            const std::string title = ToUtf8(info.title);
            if (index < n)
            {
                // The spare places are hidden and not automated (EveryParameterShowsItsUnitsStepsAndFlags).
                EXPECT_NE(info.flags & (ParameterInfo::kCanAutomate | ParameterInfo::kIsHidden), 0) << index;
                EXPECT_FALSE(title.empty()) << index;
            }
            else if (index < n + 2080)
            {
                EXPECT_EQ(title, "Internal MIDI");
                EXPECT_EQ(info.flags, ParameterInfo::kIsHidden);
                EXPECT_EQ(controller->getParamNormalized(info.id), 0.0);
            }
            else if (index == n + 2080)
            {
                EXPECT_EQ(title, "ProgramChange");
                EXPECT_EQ(info.flags, ParameterInfo::kIsProgramChange);
                // 128 steps make 129 values, so step k lies at k / 128 and 1 / 128 is the first
                // step after the one program.
                EXPECT_EQ(info.stepCount, 128);
                EXPECT_EQ(controller->getParamNormalized(info.id), 0.0);
                // The engine's one program by its name, and nothing for the steps that select no program.
                String128 text{};
                ASSERT_EQ(controller->getParamStringByValue(info.id, 0.0, text), kResultOk);
                EXPECT_EQ(ToUtf8(text), "Default");
                // The buffer still holds "Default" from the call before, so the plug-in has to
                // write an empty text and not just leave the buffer alone.
                ASSERT_EQ(controller->getParamStringByValue(info.id, 1.0 / 128.0, text), kResultOk);
                EXPECT_EQ(ToUtf8(text), "");
            }
            else
            {
                EXPECT_EQ(title, "Bypass");
                // The value is kIsBypass, bit 16, together with kCanAutomate, bit 0.
                EXPECT_EQ(info.flags, 0x10001);
                EXPECT_EQ(info.stepCount, 1);
            }
        }
        // The spares: 14 of the synth's places, 15 of the effect's.
        EXPECT_EQ(listed, n - (bundle.effect ? 15 : 14) + (bundle.effect ? 1 : 0));
        ParameterInfo first{};
        controller->getParameterInfo(0, first);
        EXPECT_EQ(ToUtf8(first.title), "Macro 1");

        auto mapping = Query<IMidiMapping>(*instance);
        ASSERT_TRUE(mapping);
        struct Assignment
        {
            int16 channel;
            CtrlNumber controller;
            int expected; // -1: refused
        };
        // An id is n + 130 * channel + controller: channel 15 with controller 129 gives n + 1950 +
        // 129 = n + 2079, the last hidden parameter. The refused cases lie just outside the
        // ranges, at channels -1 and 16 and at controller 130.
        for (const Assignment& a : {Assignment{0, 1, n + 1}, Assignment{0, 7, n + 7}, Assignment{0, 128, n + 128},
                                    Assignment{1, 129, n + 130 + 129}, Assignment{15, 129, n + 2079},
                                    Assignment{16, 0, -1}, Assignment{0, 130, -1}, Assignment{-1, 0, -1}})
        {
            // 0 is a valid id, that of the first macro, so a refusal shows in the result and not
            // in the id.
            ParamID id = 0;
            const tresult result = mapping->getMidiControllerAssignment(0, a.channel, a.controller, id);
            if (a.expected < 0)
                EXPECT_EQ(result, kResultFalse) << a.channel << "/" << a.controller;
            else
            {
                EXPECT_EQ(result, kResultOk);
                EXPECT_EQ(id, static_cast<ParamID>(a.expected)) << a.channel << "/" << a.controller;
            }
        }
        instance->releaseResources();
    }
}

// The latency stays near half a millisecond, 24 frames at 48000 Hz and 22 at 44100 Hz. Going back
// to the first rate shows that the number follows each prepareToPlay and is not kept from an
// earlier one.
TEST_F(Vst3Host, LatencyIsOneEngineBlockAtEachRate)
{
    for (const Bundle& bundle : kBundles)
    {
        auto instance = Load(bundle, 48000.0);
        ASSERT_NE(instance, nullptr) << bundle.name;
        EXPECT_EQ(instance->getLatencySamples(), 24) << bundle.name;
        instance->releaseResources();
        instance->prepareToPlay(44100.0, kBlock);
        EXPECT_EQ(instance->getLatencySamples(), 22) << bundle.name;
        instance->releaseResources();
        instance->prepareToPlay(48000.0, kBlock);
        EXPECT_EQ(instance->getLatencySamples(), 24) << bundle.name;
    }
}

/** Sign changes per second of the left channel. */
double Frequency(const juce::AudioBuffer<float>& buffer, double rate)
{
    int crossings = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        crossings += (buffer.getSample(0, i - 1) < 0.0f) != (buffer.getSample(0, i) < 0.0f) ? 1 : 0;
    // A plain tone changes sign twice in a period, hence the 2. Over 4096 frames at 48000 Hz, 75
    // changes give 75 * 48000 / 8192 = 439.5 Hz. One change more or less moves the result by about
    // 5.9 Hz, which fits the caller's 2 % (8.8 Hz).
    return crossings * rate / (2.0 * buffer.getNumSamples());
}

// Checks for exact silence before a note is played, then measures pitch and level while the note
// is held.
TEST_F(Vst3Host, AMidiNoteGivesTheInitPatchsSound)
{
    auto synth = Load(kSynth);
    ASSERT_NE(synth, nullptr);
    juce::MidiBuffer none;
    juce::AudioBuffer<float> quiet(2, kBlock);
    quiet.clear();
    synth->processBlock(quiet, none);
    EXPECT_EQ(quiet.getMagnitude(0, kBlock), 0.0f);

    juce::AudioBuffer<float> start(2, kBlock * 8);
    juce::AudioBuffer<float> held(2, kBlock * 8);
    start.clear();
    held.clear();
    juce::MidiBuffer midi;
    // MIDI note 69 is the A at 440 Hz, which the check below expects.
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0);
    synth->processBlock(start, midi);
    // The measurement uses this second stretch, so the start of the note does not disturb the
    // count of sign changes.
    synth->processBlock(held, none);
    EXPECT_NEAR(Frequency(held, 48000.0), 440.0, 440.0 * 0.02);
    EXPECT_GT(held.getRMSLevel(0, 0, held.getNumSamples()), 0.05f);
    EXPECT_LE(held.getMagnitude(0, held.getNumSamples()), 1.0f);
}

TEST_F(Vst3Host, TheEffectPassesItsInputOneEngineBlockLater)
{
    auto effect = Load(kEffect);
    ASSERT_NE(effect, nullptr);
    std::vector<float> sent;
    std::vector<float> received;
    juce::MidiBuffer none;
    for (int block = 0; block < 16; ++block)
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            // The phase comes from the number of frames sent so far, so the sine runs on across
            // block borders without a jump.
            const float x = 0.25f * std::sin(0.01f * static_cast<float>(sent.size()));
            buffer.setSample(0, i, x);
            // The right channel is the left one inverted, so mixing the channels or swapping them
            // would break the checks.
            buffer.setSample(1, i, -x);
            sent.push_back(x);
        }
        effect->processBlock(buffer, none);
        for (int i = 0; i < kBlock; ++i)
        {
            received.push_back(buffer.getSample(0, i));
            ASSERT_NEAR(buffer.getSample(1, i), -buffer.getSample(0, i), 1e-6f);
        }
    }
    // Leaves out the first 8 blocks, 4096 frames, so a transient at the start does not count. The
    // 24 is the latency at 48000 Hz that the latency test pins down, and i - 24 cannot fall below
    // zero from here.
    for (std::size_t i = kBlock * 8; i < received.size(); ++i)
        ASSERT_NEAR(received[i], sent[i - 24], 1e-5f) << "frame " << i;
}

// Holds the engine's parameters against the expected table and prints them, then tries both
// directions of the text conversion on the tempo and the division.
TEST_F(Vst3Host, EveryParameterShowsItsUnitsStepsAndFlags)
{
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        auto instance = Load(bundle);
        ASSERT_NE(instance, nullptr);
        auto controller = Query<IEditController>(*instance);
        ASSERT_TRUE(controller);
        const std::vector<kx4::testing::HostParameterRow> rows = kx4::testing::ExpectedHostParameters(bundle.effect);
        ASSERT_EQ(static_cast<int>(rows.size()), bundle.engineParameters);
        std::cout << "VST3 " << bundle.name << ": id | title | units | stepCount | flags | default | its text\n";
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const kx4::testing::HostParameterRow& row = rows[i];
            SCOPED_TRACE(row.name);
            ParameterInfo info{};
            ASSERT_EQ(controller->getParameterInfo(static_cast<int32>(i), info), kResultOk);
            EXPECT_EQ(ToUtf8(info.title), row.name);
            // A list parameter shows its values by name, so it carries no unit even if the table
            // gives one.
            EXPECT_EQ(ToUtf8(info.units), row.steps > 0 ? "" : row.unit);
            // VST 3 counts the steps between values: a list of 7 values has a stepCount of 6, and
            // 0 means continuous.
            EXPECT_EQ(info.stepCount, row.steps > 0 ? row.steps - 1 : 0);
            const int32 flags = (row.spare ? ParameterInfo::kIsHidden : ParameterInfo::kCanAutomate) |
                                (row.steps > 0 ? ParameterInfo::kIsList : 0);
            EXPECT_EQ(info.flags, flags);

            // The default reads as the musician's value, and typed back in gives the same normalised value.
            String128 text{};
            ASSERT_EQ(controller->getParamStringByValue(info.id, info.defaultNormalizedValue, text), kResultOk);
            const std::string shown = ToUtf8(text);
            // A list's default is an index into its names. Other defaults are expected with one
            // decimal from 100 up and two below: 120 reads "120.0" and 0.5 reads "0.50".
            const std::string expected =
                row.steps > 0 ? row.valueNames[static_cast<std::size_t>(row.defaultValue)]
                              : juce::String(row.defaultValue, row.defaultValue >= 100.0f ? 1 : 2).toStdString();
            EXPECT_EQ(shown, expected);
            // -1 lies outside the normalised range, so a call that reports success without writing
            // a value is caught.
            ParamValue typed = -1.0;
            ASSERT_EQ(controller->getParamValueByString(info.id, text, typed), kResultOk);
            EXPECT_NEAR(typed, info.defaultNormalizedValue, 1e-5);
            std::cout << "  " << i << " | " << row.name << " | " << ToUtf8(info.units) << " | " << info.stepCount
                      << " | " << (info.flags & ParameterInfo::kCanAutomate ? "automate " : "")
                      << (info.flags & ParameterInfo::kIsList ? "list " : "")
                      << (info.flags & ParameterInfo::kIsHidden ? "hidden " : "") << "| " << info.defaultNormalizedValue
                      << " | " << shown << "\n";
        }
        // The text of a value other than the current one, as an automation lane labels it.
        String128 other{};
        // The tempo is logarithmic, 5 * 100^v, so v = 0 is 5 and v = 1 is 500. For 90 the position
        // is ln(18) / ln(100), about 0.628.
        ASSERT_EQ(controller->getParamStringByValue(static_cast<ParamID>(TempoId(bundle)),
                                                    std::log(90.0 / 5.0) / std::log(100.0), other),
                  kResultOk);
        EXPECT_EQ(ToUtf8(other), "90.0");
        ASSERT_EQ(controller->getParamStringByValue(static_cast<ParamID>(TempoId(bundle) + 3), 0.0, other), kResultOk);
        EXPECT_EQ(ToUtf8(other), "1/4");
        // Values as a musician types them: a tempo, a step by its name; a word that is neither is refused.
        const int tempo = TempoId(bundle);
        ParamValue value = 0.0;
        String128 typed{};
        kx4::vst3::Utf8ToUtf16("90 BPM", typed, 128);
        ASSERT_EQ(controller->getParamValueByString(static_cast<ParamID>(tempo), typed, value), kResultOk);
        EXPECT_NEAR(value, std::log(90.0 / 5.0) / std::log(100.0), 1e-6);
        kx4::vst3::Utf8ToUtf16("1/8", typed, 128);
        ASSERT_EQ(controller->getParamValueByString(static_cast<ParamID>(tempo + 3), typed, value), kResultOk);
        // The division has seven values at k / 6. "1/4" is step 0, as shown above, and "1/8" is
        // step 2.
        EXPECT_NEAR(value, 2.0 / 6.0, 1e-6);
        kx4::vst3::Utf8ToUtf16("fast", typed, 128);
        // Text that is no number has to be refused, not read as 0.
        EXPECT_EQ(controller->getParamValueByString(static_cast<ParamID>(tempo), typed, value), kResultFalse);
        instance->releaseResources();
    }
}

// Reads the bytes unchanged in binary mode. A file that cannot be opened gives an empty string,
// which the caller has to check.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads a stored state file into each bundle and compares the normalised values the controller
// then reports, so a change to a parameter's range or curve that shifts old states fails here.
TEST_F(Vst3Host, AStateSavedBeforeTheUnitsLoadsTheSameValues)
{
    // States of the earlier plug-ins, with a macro, a pan, the output gain, the limiter, the tempo, the swing and the
    // division (and on the effect the input gain, dry/wet and its curve) moved.
    struct Expected
    {
        int id;
        double normalised;
    };
    // (The synth's state holds Effect 1 Amount at 4 V too, but the engine takes the amount from the delay's own wet
    // knob when it opens a patch, as it did then.)
    const std::vector<Expected> synth = {{0, 0.75}, {5, 0.3},  {12, 0.6},      {13, 1.0},
                                         {18, 0.5}, {20, 0.7}, {21, 1.0 / 6.0}};
    // The ids differ from the synth's, but the tempo and division entries mean the same: 0.5 at id
    // 22 is 5 * 100^0.5 = 50, and 1/6 at id 25 is step 1 of the list.
    const std::vector<Expected> effect = {{0, 0.75},  {4, 0.35}, {7, 0.3},  {14, 0.6}, {15, 1.0},
                                          {18, 0.45}, {19, 1.0}, {22, 0.5}, {24, 0.7}, {25, 1.0 / 6.0}};
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        // The bundle's name is part of the file name, so renaming a bundle in the table above
        // means renaming its state file.
        const std::string state =
            ReadFile(std::string(VOLTARIUM_VST3_STATES) + "/" + bundle.name + "-before-units.llon");
        ASSERT_FALSE(state.empty());
        auto instance = Load(bundle);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(LoadState(*instance, state), kResultOk);
        Settle(*instance, 2);
        auto controller = Query<IEditController>(*instance);
        for (const Expected& e : bundle.effect ? effect : synth)
            EXPECT_NEAR(controller->getParamNormalized(static_cast<ParamID>(e.id)), e.normalised, 1e-5) << e.id;
        instance->releaseResources();
    }
}

// Changes the tempo, saves the state through JUCE, loads it into two instances and compares their
// output sample by sample.
TEST_F(Vst3Host, AStateRestoredInASecondInstanceRendersTheSame)
{
    for (const Bundle& bundle : kBundles)
    {
        auto first = Load(bundle);
        ASSERT_NE(first, nullptr) << bundle.name;
        first->getParameters()[TempoId(bundle)]->setValueNotifyingHost(0.8f);
        // One block carries the changed tempo to the processor before the state is taken.
        Settle(*first, 1);

        juce::MemoryBlock state;
        first->getStateInformation(state);
        ASSERT_GT(state.getSize(), 0u) << bundle.name;
        auto second = Load(bundle);
        ASSERT_NE(second, nullptr) << bundle.name;
        second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        // Both from a clean start: the first one reloads its own state too.
        first->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_NEAR(Query<IEditController>(*second)->getParamNormalized(static_cast<ParamID>(TempoId(bundle))), 0.8,
                    1e-6)
            << bundle.name;

        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> a(2, kBlock), b(2, kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                // The phase counts frames over all blocks, so the sine is continuous. The synth
                // gets silence and sounds by its note alone.
                const float x = bundle.effect ? 0.2f * std::sin(0.013f * static_cast<float>(block * kBlock + i)) : 0;
                a.setSample(0, i, x);
                a.setSample(1, i, x);
            }
            // processBlock overwrites its buffer, so the second instance needs its own copy made
            // before the first one runs.
            b.makeCopyOf(a);
            juce::MidiBuffer midiA, midiB;
            if (block == 1)
            {
                // Starts the note inside the second block at frame 10, so its placement within a
                // block is compared too.
                midiA.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 10);
                midiB = midiA;
            }
            first->processBlock(a, midiA);
            second->processBlock(b, midiB);
            // The comparison is exact, without a tolerance: a voice, phase or setting that differs
            // between the instances shows up as a failure.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << bundle.name << " block " << block;
        }
    }
}

// Takes a real chunk from one instance and offers it to others inside the containers, good and
// bad, that stored states can come in. The tempo tells whether the chunk was applied.
TEST_F(Vst3Host, VstTwoBanksAndWrappedStatesLoadTheirChunk)
{
    auto source = Load(kSynth);
    ASSERT_NE(source, nullptr);
    const auto tempo = static_cast<ParamID>(TempoId(kSynth));
    // 0.8 has to differ from the tempo of a fresh instance, or a load that did nothing would pass
    // as a success.
    Query<IEditController>(*source)->setParamNormalized(tempo, 0.8);
    Settle(*source, 1);
    const std::string chunk = StateOf(*source);
    ASSERT_FALSE(chunk.empty());

    struct Case
    {
        const char* what;
        std::string state;
        tresult expected;
    };
    // The shortened bank keeps its full 160-byte header but half of the chunk, so the declared
    // size runs past the data.
    const Case cases[] = {
        {"fxb chunk bank", Fxb(chunk), kResultOk},
        {"wrapped VST2 state", WrappedVst2(Fxb(chunk)), kResultOk},
        {"single program file", Fxb(chunk, "FPCh"), kResultFalse},
        {"bank cut short", Fxb(chunk).substr(0, 160 + chunk.size() / 2), kResultFalse},
        {"VST 3 preset", "VST3" + chunk, kResultFalse},
        {"not a patch", "garbage that is no patch", kResultFalse},
    };
    for (const Case& c : cases)
    {
        // A new instance for each case, so a chunk loaded earlier cannot make a later case pass.
        auto target = Load(kSynth);
        ASSERT_NE(target, nullptr) << c.what;
        auto controller = Query<IEditController>(*target);
        // Read before loading, so that a refused state can be shown to leave the tempo where it
        // was.
        const double before = controller->getParamNormalized(tempo);
        EXPECT_EQ(LoadState(*target, c.state), c.expected) << c.what;
        Settle(*target, 2);
        EXPECT_NEAR(controller->getParamNormalized(tempo), c.expected == kResultOk ? 0.8 : before, 1e-6) << c.what;
    }
}

TEST_F(Vst3Host, TheBypassMarkerRoundTrips)
{
    auto first = Load(kEffect);
    auto second = Load(kEffect);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // For the effect this is 38 + 2081 = 2119, its last parameter.
    const auto bypass = static_cast<ParamID>(kEffect.engineParameters + 2081);
    auto controller = Query<IEditController>(*first);
    auto other = Query<IEditController>(*second);

    controller->setParamNormalized(bypass, 1.0);
    // No block runs between setting the bypass and saving, so the state has to take up the new
    // value without help from the audio call.
    const std::string bypassed = StateOf(*first);
    ASSERT_GE(bypassed.size(), 8u);
    EXPECT_EQ(bypassed.substr(bypassed.size() - 8), "--bypass");
    EXPECT_EQ(LoadState(*second, bypassed), kResultOk);
    EXPECT_EQ(other->getParamNormalized(bypass), 1.0);

    controller->setParamNormalized(bypass, 0.0);
    const std::string playing = StateOf(*first);
    // Apart from the eight bytes of the marker the two states must be identical: the bypass
    // changes nothing in the chunk.
    EXPECT_EQ(playing, bypassed.substr(0, bypassed.size() - 8));
    EXPECT_EQ(LoadState(*second, playing), kResultOk);
    // A state without the marker has to switch the bypass off again, not leave it as it was.
    EXPECT_EQ(other->getParamNormalized(bypass), 0.0);

    // The marker is applied even when the rest is refused.
    EXPECT_EQ(LoadState(*second, "VST3--bypass"), kResultFalse);
    // The bypass was 0 just before, so a 1 here can only come from the refused state's marker.
    EXPECT_EQ(other->getParamNormalized(bypass), 1.0);
}

// Opens each editor in a window, waits until it has painted, saves a screenshot and checks that
// closing the editor detaches it from its instance.
TEST_F(Vst3Host, TheEditorOpensInsideTheHostsWindow)
{
    kx4::testing::XDesktop x;
    if (x.get() == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    for (const Bundle& bundle : kBundles)
    {
        auto instance = Load(bundle);
        ASSERT_NE(instance, nullptr) << bundle.name;
        // Declared after the instance and therefore destroyed before it, also when an assertion
        // leaves the loop early.
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr) << bundle.name;
        editor->setTopLeftPosition(0, 0);
        // Creates the native window. Without it there is no peer, and so no handle for the capture
        // below.
        editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible(true);
        const int width = editor->getWidth();
        const int height = editor->getHeight();
        EXPECT_GT(width, 200) << bundle.name;
        EXPECT_GT(height, 100) << bundle.name;
        ASSERT_NE(editor->getPeer(), nullptr);
        const auto window = reinterpret_cast<Window>(editor->getPeer()->getNativeHandle());
        juce::Image shot;
        // The picture is taken anew on each try, since painting needs the message loop to run. An
        // unpainted window of one colour counts as 1; more than 3 colours are taken as a sign that
        // the scripts have drawn.
        EXPECT_TRUE(PumpUntil([&] { return DistinctColours(shot = x.Capture(window, width, height)) > 3; }))
            << bundle.name << ": the scripts painted no picture";
        // The first picture with enough colours may still be half painted, so the saved one is
        // taken again once it has settled.
        shot = kx4::testing::SettledPicture([&] { return x.Capture(window, width, height); });
        kx4::testing::SaveScreenshot(shot, juce::String("vst3/editor_") + bundle.name + ".png");
        editor.reset();
        // Lets messages still queued from closing the window run before the instance is checked
        // and destroyed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        EXPECT_EQ(instance->getActiveEditor(), nullptr);
    }
}

} // namespace
} // namespace vst3_host_test
