// Both LV2 bundles in a host built on lilv, as Linux hosts load them: what the Turtle says and lilv reads back,
// sound from a MIDI note beside the VST2 synth's, the effect passing its input, state moved between instances and
// refused when broken, every parameter at its ends, the host's block sizes and rates, and many instances in turn.

#include "lv2_host.h"

#include "platform/vst2/harness/vst2_plugin_harness.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace lv2_test
{
namespace
{

// A block of 512 frames at 48 kHz lasts about 10.7 ms, so the sixteen-block renders below cover
// 8192 frames, about 0.17 s.
constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 512;

// What the tests expect of one bundle, written out by hand so that what lilv reads is compared
// with something other than itself. A port added to a plug-in or taken from it needs its count
// changed here too.
struct Bundle
{
    const char* name;
    const char* path;
    const char* uri;
    // Looked for among the plug-in's rdf:type values; other types beside it are accepted.
    const char* pluginClass;
    std::uint32_t audioInputs;
    std::uint32_t audioOutputs;
    // Counts the ports named param_0, param_1 and so on. The event input, the latency output and
    // the enable switch are counted apart from them.
    std::uint32_t parameters;
    // Checked both ways: with true the enable switch must be there, with false it must be absent.
    bool bypass;
};

const Bundle kSynth{"synth", VOLTARIUM_KX4_LV2_SYNTH, "urn:orrexa:voltarium-kx4:synth",
                    LV2_CORE__InstrumentPlugin, 0, 2, 34, false};
const Bundle kEffect{
    "effect", VOLTARIUM_KX4_LV2_EFFECT, "urn:orrexa:voltarium-kx4:effect", LV2_CORE__ModulatorPlugin, 2, 2, 38, true};
// The heap test picks from this table with i % 2, so a third bundle would need that index changed
// as well.
const Bundle kBundles[] = {kSynth, kEffect};

/** Scripts from the source tree; one world for both bundles. */
class Lv2Host : public ::testing::Test
{
protected:
    // The body runs after world_ is built, so the variable is set before a test makes its first
    // Instance but not before the bundles are read. Nothing unsets it, so it stays for the tests
    // that follow in the same process.
    Lv2Host() { setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1); }

    // GoogleTest builds a new fixture for each test, so no test sees another's world. The
    // instances are locals of the test bodies and are gone before this member is destroyed.
    World world_{{VOLTARIUM_KX4_LV2_SYNTH, VOLTARIUM_KX4_LV2_EFFECT}};
};

// A note-on for the first MIDI channel. Key and velocity are cut to a byte without a check, so
// callers keep both within 0 to 127; velocity 0 would mean a note-off.
std::vector<std::uint8_t> NoteOn(int key, int velocity)
{
    return {0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)};
}

/** Sign changes per second of a channel. */
double Frequency(const std::vector<float>& samples, double rate)
{
    // Counts steps between negative and non-negative. Zero is on the non-negative side, so a
    // silent stretch adds no crossings.
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f) ? 1 : 0;
    // A period crosses zero twice, hence the 2. For 440 Hz over 6144 samples at 48 kHz there are
    // about 113 crossings, and 113 * 48000 / 12288 gives 441.4 Hz; one crossing more or less moves
    // the result by 3.9 Hz. The samples must not be empty, as 0 / 0 gives NaN.
    return crossings * rate / (2.0 * static_cast<double>(samples.size()));
}

// Sums in double, so that small squares are not lost against a large total. An empty channel
// counts as silence, which avoids a division by zero.
double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float x : samples)
        sum += static_cast<double>(x) * x;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

/** Renders `frames` frames of the left and right outputs in blocks of `block`, a note-on at the first frame. */
std::vector<std::vector<float>> RenderNote(Instance& instance, std::uint32_t frames, std::uint32_t block, int key = 69)
{
    std::vector<std::vector<float>> out(2);
    for (std::uint32_t done = 0; done < frames; done += block)
    {
        // The last block may be shorter than the others: 12288 frames in blocks of 511 make 24
        // full blocks and one of 24 frames.
        const std::uint32_t n = std::min(block, frames - done);
        // No note-off is ever sent, so the note is still held when the render ends and the callers
        // can measure its later part.
        instance.Run(n, done == 0 ? std::vector<Event>{{0, NoteOn(key, 100)}} : std::vector<Event>{});
        // Copies n samples rather than the whole output buffer, so a short last block adds nothing
        // left over from the block before it.
        for (std::uint32_t c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), instance.Output(c).begin(), instance.Output(c).begin() + n);
    }
    return out;
}

// ---- What the world reads ---------------------------------------------------------------------------------------

TEST_F(Lv2Host, TheWorldReadsBothBundlesPortsAndEditor)
{
    LilvWorld* world = world_.Get();
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        const LilvPlugin* plugin = world_.Plugin(bundle.uri);
        // A failed ASSERT leaves the whole test, so the bundles after this one are not looked at.
        // It is used where the next lines could not go on, here because they would pass a null
        // plug-in to lilv.
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(lilv_plugin_verify(plugin));
        // The name, author and value lists that lilv returns here belong to the caller and are
        // freed once compared. Nodes from world_.Node() are not freed by the tests, nor are the
        // library URI and the port symbols, which lilv keeps.
        LilvNode* name = lilv_plugin_get_name(plugin);
        EXPECT_STREQ(lilv_node_as_string(name), bundle.name == std::string("synth") ? "Voltarium KX-4 Synth"
                                                                                      : "Voltarium KX-4 Effect");
        lilv_node_free(name);
        LilvNodes* types = lilv_plugin_get_value(plugin, world_.Node(LILV_NS_RDF "type"));
        EXPECT_TRUE(lilv_nodes_contains(types, world_.Node(bundle.pluginClass)));
        lilv_nodes_free(types);
        LilvNode* author = lilv_plugin_get_author_name(plugin);
        ASSERT_NE(author, nullptr);
        EXPECT_STREQ(lilv_node_as_string(author), "Orrexa");
        lilv_node_free(author);
        LilvNodes* minor = lilv_plugin_get_value(plugin, world_.Node(LV2_CORE__minorVersion));
        LilvNodes* micro = lilv_plugin_get_value(plugin, world_.Node(LV2_CORE__microVersion));
        // The sizes come first because the lines below take the first element, which an empty list
        // does not have.
        ASSERT_EQ(lilv_nodes_size(minor), 1u);
        ASSERT_EQ(lilv_nodes_size(micro), 1u);
        // The version is written out as 0.2, so a change to it in the Turtle has to be made here
        // as well.
        EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(minor)), 0);
        EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(micro)), 2);
        lilv_nodes_free(minor);
        lilv_nodes_free(micro);
        LilvNodes* licence = lilv_plugin_get_value(plugin, world_.Node("http://usefulinc.com/ns/doap#license"));
        EXPECT_EQ(lilv_nodes_size(licence), 1u);
        lilv_nodes_free(licence);
        // This shows what the Turtle claims. That the interface works is left to the state tests,
        // which save and restore through it.
        EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, world_.Node(LV2_STATE__interface)));

        // Ports: audio as the engine's pins, the event input, latency, the enable switch, one per parameter.
        const LilvNode* audio = world_.Node(LV2_CORE__AudioPort);
        const LilvNode* input = world_.Node(LV2_CORE__InputPort);
        const LilvNode* output = world_.Node(LV2_CORE__OutputPort);
        const LilvNode* control = world_.Node(LV2_CORE__ControlPort);
        // A port is counted when it has all the classes listed. The list is variadic, and the
        // closing nullptr tells lilv where it ends.
        EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio, input, nullptr), bundle.audioInputs);
        EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio, output, nullptr), bundle.audioOutputs);
        // The 2 stands for the event input and the latency output: 0 + 2 + 2 + 0 + 34 = 38 ports
        // for the synth, 2 + 2 + 2 + 1 + 38 = 45 for the effect. As the sum is exact, a port that
        // none of the checks knows about fails here.
        EXPECT_EQ(lilv_plugin_get_num_ports(plugin),
                  bundle.audioInputs + bundle.audioOutputs + 2 + (bundle.bypass ? 1 : 0) + bundle.parameters);

        // The port is found by its designation, as a host finds it, so its index and symbol may
        // change without breaking this check.
        const LilvPort* events = lilv_plugin_get_port_by_designation(plugin, input, world_.Node(LV2_CORE__control));
        ASSERT_NE(events, nullptr);
        EXPECT_TRUE(lilv_port_supports_event(plugin, events, world_.Node(LV2_MIDI__MidiEvent)));
        EXPECT_TRUE(lilv_port_supports_event(plugin, events, world_.Node(LV2_TIME__Position)));
        EXPECT_NE(lilv_plugin_get_port_by_designation(plugin, output, world_.Node(LV2_CORE__latency)), nullptr);
        EXPECT_TRUE(lilv_plugin_has_latency(plugin));
        const LilvPort* enabled = lilv_plugin_get_port_by_designation(plugin, input, world_.Node(LV2_CORE__enabled));
        EXPECT_EQ(enabled != nullptr, bundle.bypass);
        if (enabled != nullptr)
        {
            EXPECT_TRUE(lilv_port_has_property(plugin, enabled, world_.Node(LV2_CORE__toggled)));
        }

        std::uint32_t parameters = 0;
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            // Starting rfind at position 0 lets it match at the very front and nowhere else, which
            // makes this a prefix test.
            if (symbol.rfind("param_", 0) != 0)
                continue;
            // The counter rises in port order, so the symbols must run from param_0 without a gap
            // or a swap. Other tests build a symbol from its number and rely on this.
            EXPECT_EQ(symbol, "param_" + std::to_string(parameters));
            EXPECT_TRUE(lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, input)) << symbol;
            LilvNode* defaultValue = nullptr;
            LilvNode* minimum = nullptr;
            LilvNode* maximum = nullptr;
            // lilv hands back new nodes, or null for a value the Turtle leaves out, so all three
            // are checked before use and freed afterwards.
            lilv_port_get_range(plugin, port, &defaultValue, &minimum, &maximum);
            ASSERT_TRUE(defaultValue != nullptr && minimum != nullptr && maximum != nullptr) << symbol;
            // The range must have some width, while the default may lie on either end of it.
            EXPECT_LT(lilv_node_as_float(minimum), lilv_node_as_float(maximum)) << symbol;
            EXPECT_GE(lilv_node_as_float(defaultValue), lilv_node_as_float(minimum)) << symbol;
            EXPECT_LE(lilv_node_as_float(defaultValue), lilv_node_as_float(maximum)) << symbol;
            lilv_node_free(defaultValue);
            lilv_node_free(minimum);
            lilv_node_free(maximum);
            LilvNode* portName = lilv_port_get_name(plugin, port);
            names.push_back(lilv_node_as_string(portName));
            lilv_node_free(portName);
            ++parameters;
        }
        EXPECT_EQ(parameters, bundle.parameters);
        // The names are in parameter order, so the front one belongs to param_0, the port the
        // state tests move.
        EXPECT_EQ(names.front(), "Macro 1");
        EXPECT_NE(std::find(names.begin(), names.end(), "Tempo"), names.end());

        // The editor: an X11 UI in the same library, which needs the instance and the host's idle calls.
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        EXPECT_TRUE(lilv_ui_is_a(ui, world_.Node(LV2_UI__X11UI)));
        EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)));
        // Asks the world for each object of the pair (UI, required feature); the null stands for
        // the value that is wanted.
        LilvNodes* required = lilv_world_find_nodes(world, lilv_ui_get_uri(ui), world_.Node(LV2_CORE__requiredFeature),
                                                    nullptr);
        EXPECT_TRUE(lilv_nodes_contains(required, world_.Node("http://lv2plug.in/ns/ext/instance-access")));
        EXPECT_TRUE(lilv_nodes_contains(required, world_.Node(LV2_UI__idleInterface)));
        lilv_nodes_free(required);
        // Resizable by the user, and resized both ways: the host hears the editor's size and the editor the host's.
        const auto uiValues = [&](const char* predicate) {
            return lilv_world_find_nodes(world, lilv_ui_get_uri(ui), world_.Node(predicate), nullptr);
        };
        LilvNodes* optional = uiValues(LV2_CORE__optionalFeature);
        EXPECT_TRUE(lilv_nodes_contains(optional, world_.Node(LV2_UI__resize)));
        EXPECT_FALSE(lilv_nodes_contains(optional, world_.Node(LV2_UI__noUserResize)));
        EXPECT_FALSE(lilv_nodes_contains(optional, world_.Node(LV2_UI__fixedSize)));
        lilv_nodes_free(optional);
        LilvNodes* interfaces = uiValues(LV2_CORE__extensionData);
        // The same URI has two roles. As an optional feature it is something the host offers for
        // the editor to call; as extension data it is something the editor offers for the host to
        // call.
        EXPECT_TRUE(lilv_nodes_contains(interfaces, world_.Node(LV2_UI__resize)));
        lilv_nodes_free(interfaces);
        LilvNodes* options = uiValues(LV2_OPTIONS__supportedOption);
        EXPECT_TRUE(lilv_nodes_contains(options, world_.Node(LV2_UI__scaleFactor)));
        lilv_nodes_free(options);
        // The single UI belongs to this list, so the list is freed after the last use of `ui`.
        lilv_uis_free(uis);

        // The default state the host may load is the engine's starting patch.
        LilvState* defaults = lilv_state_new_from_world(world, world_.Urids().MapFeature(), lilv_plugin_get_uri(plugin));
        // The state is looked up under the plug-in's own URI, where LV2 keeps a default state. The
        // check is that it can be read; the patch inside is not compared.
        ASSERT_NE(defaults, nullptr);
        lilv_state_free(defaults);
    }
}

// ---- Sound --------------------------------------------------------------------------------------------------------

TEST_F(Lv2Host, TheSynthPlaysANoteAsTheVst2SynthDoes)
{
    constexpr std::uint32_t kFrames = kBlock * 16;
    Instance synth(world_, kSynth.uri, kRate, kBlock);
    ASSERT_TRUE(synth.Valid()) << synth.Log();
    synth.Activate();
    synth.Run(kBlock);
    // Silence has to be exactly zero here, not merely quiet. The VST2 synth below gets the same
    // empty block first, so both have run equally long when the note arrives.
    EXPECT_EQ(Rms(synth.Output(0)), 0.0) << "sound before any note";
    const auto lv2 = RenderNote(synth, kFrames, kBlock);

    // Locals are destroyed in reverse order, so the instance goes first, then the host state, and
    // the library is unloaded last, when none of its code is needed any more.
    kx4::vst2::testing::Vst2Library library(VOLTARIUM_KX4_VST_SYNTH);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    kx4::vst2::testing::Vst2HostState host;
    host.timeInfo.sampleRate = kRate;
    kx4::vst2::testing::Vst2Instance vst2(library.entry(), host);
    ASSERT_NE(vst2.effect(), nullptr);
    // Rate and block size are set while the plug-in is off; effMainsChanged with the value 1 then
    // switches it on.
    vst2.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    vst2.dispatch(effSetBlockSize, 0, kBlock);
    vst2.dispatch(effMainsChanged, 0, 1);
    std::vector<std::vector<float>> reference(2);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    // Runs 17 blocks. The first has no event and is dropped, which leaves 16 blocks from the
    // note-on, as many as RenderNote() returned.
    for (std::uint32_t done = 0; done < kBlock + kFrames; done += kBlock)
    {
        // Lives until the end of the pass because a VST2 plug-in may read the events it was sent
        // during the processReplacing() call that follows.
        kx4::vst2::testing::MidiBlock midi;
        if (done == kBlock)
        {
            midi.add(0, 0x90, 69, 100);
            vst2.dispatch(effProcessEvents, 0, 0, midi.events());
        }
        // The synth has no audio inputs, so null is passed for them.
        vst2.effect()->processReplacing(vst2.effect(), nullptr, outputs, kBlock);
        if (done >= kBlock)
        {
            reference[0].insert(reference[0].end(), left.begin(), left.end());
            reference[1].insert(reference[1].end(), right.begin(), right.end());
        }
    }

    // Leaves out the first 2048 frames, about 43 ms, so that the start of the note does not colour
    // the pitch and level. The 6144 that remain are measured.
    const std::vector<float> held(lv2[0].begin() + kBlock * 4, lv2[0].end());
    const std::vector<float> heldReference(reference[0].begin() + kBlock * 4, reference[0].end());
    std::printf("note 69, velocity 100, %g Hz, left channel after %u frames:\n"
                "  LV2:  %.2f Hz, RMS %.5f\n  VST2: %.2f Hz, RMS %.5f\n",
                kRate, kBlock * 4, Frequency(held, kRate), Rms(held), Frequency(heldReference, kRate),
                Rms(heldReference));
    EXPECT_NEAR(Frequency(held, kRate), 440.0, 440.0 * 0.02);
    // One zero crossing is worth 3.9 Hz over this length, so a tolerance of 1 Hz means that both
    // plug-ins must show the same number of crossings.
    EXPECT_NEAR(Frequency(held, kRate), Frequency(heldReference, kRate), 1.0);
    // A floor for the level by itself, since the comparison below would also hold if both plug-ins
    // were silent.
    EXPECT_GT(Rms(held), 0.05);
    EXPECT_NEAR(Rms(held), Rms(heldReference), Rms(heldReference) * 0.01);
    synth.Deactivate();
}

/** The effect's left and right inputs: a slow sine and its negation. */
float Signal(std::size_t frame)
{
    // One period is about 628 frames, near 76 Hz at 48 kHz. The value depends on the frame number
    // alone, so a test can work out the expected output again instead of keeping what it sent.
    return 0.25f * std::sin(0.01f * static_cast<float>(frame));
}

// The right input is the exact negative of the left, and the outputs must mirror each other to the
// last bit. That ties the right channel to the left, so measuring the left against the input is
// enough.
TEST_F(Lv2Host, TheEffectsInitPatchPassesItsInputOneLatencyLater)
{
    Instance effect(world_, kEffect.uri, kRate, kBlock);
    ASSERT_TRUE(effect.Valid()) << effect.Log();
    effect.Activate();
    std::vector<float> received;
    for (int block = 0; block < 16; ++block)
    {
        for (std::uint32_t i = 0; i < kBlock; ++i)
        {
            effect.Input(0)[i] = Signal(block * kBlock + i);
            effect.Input(1)[i] = -Signal(block * kBlock + i);
        }
        effect.Run(kBlock);
        for (std::uint32_t i = 0; i < kBlock; ++i)
        {
            received.push_back(effect.Output(0)[i]);
            ASSERT_EQ(effect.Output(1)[i], -effect.Output(0)[i]);
        }
    }
    // Latency is an output port that the plug-in fills in, so it is read after the blocks have
    // run.
    const auto latency = static_cast<std::size_t>(effect.Control("latency"));
    EXPECT_EQ(latency, 24u) << "one engine block at 48 kHz";
    // The output module's unity gain leaves a rounding step at most: the difference stays below -120 dB.
    double residual = 0.0;
    // Output frame 24 is compared with input frame 0. Starting earlier would make i - latency wrap
    // round, since both are unsigned.
    for (std::size_t i = latency; i < received.size(); ++i)
        residual = std::max(residual, static_cast<double>(std::fabs(received[i] - Signal(i - latency))));
    std::printf("effect init patch: largest difference from the input %u frames earlier: %g\n",
                static_cast<unsigned>(latency), residual);
    EXPECT_LT(residual, 1e-6);
}

TEST_F(Lv2Host, TheEffectsEnableSwitchBypassesIt)
{
    Instance effect(world_, kEffect.uri, kRate, kBlock);
    ASSERT_TRUE(effect.Valid()) << effect.Log();
    effect.Activate();
    // Set before the first block, so the plug-in has three blocks, 1536 frames or 32 ms, to finish
    // its ramp before the output is compared.
    effect.Control("enabled") = 0.0f;
    // Past the ramp, the output is the input as it comes, without the engine's latency.
    for (int block = 0; block < 4; ++block)
    {
        for (std::uint32_t i = 0; i < kBlock; ++i)
            effect.Input(0)[i] = effect.Input(1)[i] = Signal(block * kBlock + i);
        effect.Run(kBlock);
    }
    // The output buffer holds the last block run, the fourth, whose first input frame was 1536.
    // The match must be exact, with no shift and no rounding.
    for (std::uint32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(effect.Output(0)[i], Signal(3 * kBlock + i)) << "frame " << i;
}

TEST_F(Lv2Host, AnyBlockSizeUpToTheMaximumRendersTheSameNote)
{
    constexpr std::uint32_t kFrames = 4096 * 3;
    Instance reference(world_, kSynth.uri, kRate, kBlock);
    ASSERT_TRUE(reference.Valid()) << reference.Log();
    reference.Activate();
    const auto expected = RenderNote(reference, kFrames, kBlock);
    // Without this, silence from each instance would count as agreement.
    ASSERT_GT(Rms(expected[0]), 0.05);
    // 24 is the engine's own block at this rate, 64 and 511 do not divide into it evenly, 1 is the
    // smallest possible and 4096 is larger than the reference's 512.
    for (const std::uint32_t block : {1u, 24u, 64u, 511u, 4096u})
    {
        SCOPED_TRACE("block " + std::to_string(block));
        // The block size under test is also the maximum the instance is told, so full blocks run
        // right at that limit.
        Instance synth(world_, kSynth.uri, kRate, block);
        ASSERT_TRUE(synth.Valid()) << synth.Log();
        synth.Activate();
        const auto rendered = RenderNote(synth, kFrames, block);
        for (std::size_t i = 0; i < kFrames; ++i)
            ASSERT_NEAR(rendered[0][i], expected[0][i], 1e-6f) << "frame " << i;
    }
}

TEST_F(Lv2Host, EachRateHasItsPitchAndLatency)
{
    for (const double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        Instance synth(world_, kSynth.uri, rate, kBlock);
        ASSERT_TRUE(synth.Valid()) << synth.Log();
        synth.Activate();
        const auto out = RenderNote(synth, kBlock * 24, kBlock);
        // Skipping 8 of 24 blocks leaves 8192 frames. One crossing is then worth 2.7 Hz at 44.1
        // kHz and 5.9 Hz at 96 kHz, both within the 8.8 Hz allowed below.
        const std::vector<float> held(out[0].begin() + kBlock * 8, out[0].end());
        EXPECT_NEAR(Frequency(held, rate), 440.0, 440.0 * 0.02);
        // Half a millisecond in whole frames, rounded down: 22.05 becomes 22 at 44.1 kHz, and 96
        // kHz gives 48.
        EXPECT_EQ(synth.Control("latency"), std::floor(0.0005 * rate));
    }
}

// ---- Parameters and transport ----------------------------------------------------------------------------------

TEST_F(Lv2Host, EveryParameterTakesItsMinimumMaximumAndDefault)
{
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        Instance instance(world_, bundle.uri, kRate, kBlock);
        ASSERT_TRUE(instance.Valid()) << instance.Log();
        instance.Activate();
        instance.Run(kBlock);
        const std::string before = instance.SaveState();
        // A copy, so the writes through `value` below do not change it.
        const std::vector<float> defaults = instance.Controls();
        const std::uint32_t ports = lilv_plugin_get_num_ports(instance.Plugin());
        std::vector<float> minimum(ports), maximum(ports), unused(ports);
        // lilv fills these by port index, not by parameter number, so they have room for every
        // port. The third array receives the Turtle's defaults, which are not used: the instance's
        // own starting values are.
        lilv_plugin_get_port_ranges_float(instance.Plugin(), minimum.data(), maximum.data(), unused.data());
        for (std::uint32_t p = 0; p < bundle.parameters; ++p)
        {
            const std::uint32_t port = instance.Index(("param_" + std::to_string(p)).c_str());
            // A reference into the instance's control values, so assigning to it sets what the
            // next Run() passes to the plug-in.
            float& value = instance.Controls()[port];
            // The default comes last, so each parameter is back in place before the next one
            // moves, and the state saved at the end can equal the first.
            for (const float setting : {minimum[port], maximum[port], defaults[port]})
            {
                value = setting;
                instance.Run(kBlock, {{0, NoteOn(60, 100)}});
                for (std::uint32_t c = 0; c < instance.Outputs(); ++c)
                    for (const float x : instance.Output(c))
                        ASSERT_TRUE(std::isfinite(x)) << "parameter " << p << " at " << setting;
            }
        }
        // Back at their defaults, the parameters leave the patch as it was.
        std::string after = instance.SaveState();
        EXPECT_EQ(after, before);
        EXPECT_EQ(instance.Log(), "");
    }
}

TEST_F(Lv2Host, TransportPositionsAndTempoAreTakenBetweenNotes)
{
    // The host's transport reaches the engine with the events of the block; the note around it still plays.
    Instance synth(world_, kSynth.uri, kRate, kBlock);
    ASSERT_TRUE(synth.Valid()) << synth.Log();
    synth.Activate();
    std::vector<float> out;
    for (int block = 0; block < 16; ++block)
    {
        std::vector<Event> events;
        if (block == 0)
            events.push_back({0, NoteOn(69, 100)});
        // Moves the position about within the block: frame 0, 37, 74 and so on up to 481, then 518
        // % 512 = 6 and 43 for the last two blocks.
        Event position{static_cast<std::uint32_t>(block * 37 % kBlock), {}};
        position.beatsPerMinute = 90.0 + block;
        position.speed = 1.0;
        // Four blocks to the bar, so block 5 is bar 1, beat 1. The tempo rises by one each block,
        // from 90 to 105.
        position.bar = block / 4;
        position.barBeat = block % 4;
        events.push_back(position);
        // Events in an atom sequence have to be in frame order, and the position was added after
        // the note.
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
        synth.Run(kBlock, events);
        out.insert(out.end(), synth.Output(0).begin(), synth.Output(0).end());
    }
    const std::vector<float> held(out.begin() + kBlock * 4, out.end());
    EXPECT_NEAR(Frequency(held, kRate), 440.0, 440.0 * 0.02);
}

// ---- State --------------------------------------------------------------------------------------------------------

/** The patch text inside a state lilv wrote. */
std::string PatchIn(const std::string& state)
{
    // Searches for the end of the property's URI, so the result begins in the middle of that URI
    // and runs to the end of the whole state, not just of the patch. A state without the key gives
    // an empty string, which callers check for.
    const auto key = state.find("voltarium-kx4:state#patch");
    return key == std::string::npos ? "" : state.substr(key);
}

TEST_F(Lv2Host, AStateRestoredInANewInstanceSavesAgainByteForByte)
{
    for (const Bundle& bundle : kBundles)
    {
        SCOPED_TRACE(bundle.name);
        Instance first(world_, bundle.uri, kRate, kBlock);
        ASSERT_TRUE(first.Valid()) << first.Log();
        first.Activate();
        first.Control("param_0") = 0.75f; // Macro 1
        // The plug-in sees a control port's value when it runs, so the block has to come between
        // the change and the save.
        first.Run(kBlock);
        const std::string saved = first.SaveState();
        ASSERT_NE(PatchIn(saved), "") << saved;

        Instance second(world_, bundle.uri, kRate, kBlock);
        ASSERT_TRUE(second.Valid()) << second.Log();
        // Shows that the two states differ before the restore; if they did not, the equality at
        // the end would prove nothing.
        EXPECT_NE(second.SaveState(), saved) << "the changed macro is not in the state";
        ASSERT_TRUE(second.RestoreState(saved));
        EXPECT_EQ(second.Log(), "");
        // The restored value must show at the port too, as the next Run() passes the port's value
        // to the plug-in again.
        EXPECT_EQ(second.Control("param_0"), 0.75f);
        second.Activate();
        second.Run(kBlock);
        EXPECT_EQ(second.SaveState(), saved);
    }
}

TEST_F(Lv2Host, ABrokenStateIsRefusedInWordsAndThePatchStays)
{
    Instance synth(world_, kSynth.uri, kRate, kBlock);
    ASSERT_TRUE(synth.Valid()) << synth.Log();
    synth.Activate();
    synth.Control("param_0") = 0.25f;
    synth.Run(kBlock);
    const std::string saved = synth.SaveState();
    const std::string patch = PatchIn(saved);
    ASSERT_NE(patch, "");

    struct Case
    {
        const char* what;
        std::string state;
        const char* said;
    };
    // The patch's text cut short, and the patch stored as a number rather than text.
    const std::string head = saved.substr(0, saved.size() - patch.size());
    // `head` stops inside the property's URI, just before the key, so each broken state writes the
    // rest of the URI and its closing bracket, then a value, then the end of the enclosing node.
    // The Turtle stays valid and the fault is in the value alone.
    const std::string cut = head + "voltarium-kx4:state#patch> \"{ racks = { {\"\n\t] .\n";
    const std::string number = head + "voltarium-kx4:state#patch> 42\n\t] .\n";
    const Case cases[] = {
        {"text that is no patch", cut, "cannot be read"},
        {"a number for the patch", number, "unknown type"},
    };
    for (const Case& broken : cases)
    {
        SCOPED_TRACE(broken.what);
        // Otherwise the words logged for the case before could satisfy the checks of this one.
        synth.ClearLog();
        // lilv reads the state; the plug-in refuses its patch.
        ASSERT_TRUE(synth.RestoreState(broken.state)) << broken.state.substr(broken.state.size() - 200);
        EXPECT_NE(synth.Log().find(broken.said), std::string::npos) << synth.Log();
        EXPECT_NE(synth.Log().find("the patch stays as it was"), std::string::npos) << synth.Log();
        // Sets the port to the value the saved patch was made with, so that this block does not
        // itself change the macro.
        synth.Control("param_0") = 0.25f;
        synth.Run(kBlock);
        EXPECT_EQ(PatchIn(synth.SaveState()), patch);
    }
}

// ---- Instances in turn -------------------------------------------------------------------------------------------

std::size_t HeapInUse()
{
    // Large blocks are mapped on their own and counted in hblkhd rather than uordblks, so both are
    // added. mallinfo2() has size_t fields, which do not wrap at 2 GiB as the int fields of
    // mallinfo() do.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(Lv2Host, FiftyInstancesMadeAndFreedKeepTheHeapFlat)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books (LeakSanitizer covers this there)";
#endif
    // Three passes make the synth twice and the effect once, so what either allocates once and
    // keeps is there before the first reading. The 50 measured passes are 25 of each.
    constexpr int kWarmUps = 3;
    constexpr int kMeasured = 50;
    std::size_t before = 0;
    for (int i = 0; i < kWarmUps + kMeasured; ++i)
    {
        // Read before this pass makes its instance and after the previous one was destroyed at the
        // end of its pass, so no instance is alive at either reading.
        if (i == kWarmUps)
            before = HeapInUse();
        Instance instance(world_, kBundles[i % 2].uri, kRate, kBlock);
        ASSERT_TRUE(instance.Valid()) << instance.Log();
        instance.Activate();
        instance.Run(kBlock, {{0, NoteOn(60, 100)}});
        instance.Deactivate();
    }
    // Signed, because the heap may also shrink, and an unsigned difference would then turn into a
    // huge number.
    const long grown = static_cast<long>(HeapInUse()) - static_cast<long>(before);
    std::printf("heap after %d instances: %+ld bytes\n", kMeasured, grown);
    // 256 KiB over 50 instances is about 5.2 KB each, so a steady loss of that size or more fails.
    EXPECT_LT(grown, 256L * 1024L) << "bytes kept over " << kMeasured << " instances";
}

} // namespace
} // namespace lv2_test
