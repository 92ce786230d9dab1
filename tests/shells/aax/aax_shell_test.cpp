// The AAX shells against the fake host: their descriptions, parameters, the default patch's sound for a note,
// state chunks (a round trip, and headers that claim more than the host holds), long blocks in both stem formats,
// bypass, the view's size, and a shell whose engine library is missing.

#include "fake_aax_host.h"
#include "platform/vst2/harness/vst2_plugin_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace aax_fake_host
{
namespace
{

namespace fs = std::filesystem;
using kx4::vst2::testing::MidiBlock;
using kx4::vst2::testing::Vst2HostState;
using kx4::vst2::testing::Vst2Instance;
using kx4::vst2::testing::Vst2Library;

constexpr AAX_CTypeID kChunkID = AAX_FourCC('V', 'S', 'T', ' ');
// Not a multiple of the engine's 24-frame block (512 is 21 times 24 plus 8), so host blocks and
// engine blocks end at different frames.
constexpr int kBlock = 512;

// One shell build under test, with the engine it wraps. The paths come from the build as macros.
struct Deliverable
{
    const char* name;
    const char* shell;
    // Path of the engine on its own, for hosting it directly and comparing its sound with the
    // shell's.
    const char* engine;
    bool effect;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages,
// instead of the raw bytes of the struct.
void PrintTo(const Deliverable& deliverable, std::ostream* out)
{
    *out << deliverable.name;
}

const Deliverable kSynth{"synth", VOLTARIUM_KX4_AAX_SYNTH, VOLTARIUM_KX4_VST_SYNTH, false};
const Deliverable kEffect{"effect", VOLTARIUM_KX4_AAX_EFFECT, VOLTARIUM_KX4_VST_EFFECT, true};

/** Each shell library once per process, described once, as a host keeps them. */
struct Described
{
    // `library` is declared first and so is ready when the body runs. If loading fails, describe()
    // is skipped and `result` keeps its error value.
    explicit Described(const Deliverable& deliverable) : library(deliverable.shell)
    {
        if (library.loaded())
            result = library.describe(collection);
    }
    // `at` throws when the description registered no effect, so a failed description ends the test
    // instead of reading past the end.
    const FakeDescriptor& descriptor() const { return *collection.effects.at(0).second; }

    // Declared before `collection`, and so destroyed after it: the library is still loaded while
    // the descriptions taken from it go away.
    ShellLibrary library;
    FakeCollection collection;
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
};

// The first call loads and describes both shells, whichever one was asked for; later calls return
// the same objects. The environment variable therefore has to be set before the two statics.
const Described& DescribedShell(const Deliverable& deliverable)
{
    // The engines run the scripts of the source tree.
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    static Described synth(kSynth);
    static Described effect(kEffect);
    return deliverable.effect ? effect : synth;
}

// Largest absolute sample from index `from` to the end; 0 when that range is empty.
float Peak(const std::vector<float>& samples, std::size_t from = 0)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

/** A sine for the effect's input. */
std::vector<float> Sine(int frames, int offset = 0)
{
    // `offset` is the number of frames already played, so successive blocks join without a jump:
    // with 512-frame blocks, the second starts at offset 512.
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<std::size_t>(i)] = 0.25f * std::sin(0.01f * static_cast<float>(offset + i));
    return x;
}

/** Renders `blocks` blocks, a note at the start of the first when `note` is non-zero; left and right joined. */
std::vector<std::vector<float>> Play(FakeInstance& instance, int blocks, unsigned char note)
{
    // Two channels are set aside. The blocks are appended, so 24 blocks give 24 * 512 = 12288
    // samples per channel, ready to be compared as a whole.
    std::vector<std::vector<float>> heard(2);
    for (int block = 0; block < blocks; ++block)
    {
        if (block == 0 && note != 0)
            instance.noteOn(0, note);
        const auto out = instance.render(kBlock);
        for (std::size_t c = 0; c < out.size(); ++c)
            heard[c].insert(heard[c].end(), out[c].begin(), out[c].end());
    }
    return heard;
}

// Runs each test below for the synth and for the effect. The shells are shared between tests,
// while instances are made by the tests themselves, so parameter and sound state does not carry
// over.
class AaxShell : public ::testing::TestWithParam<Deliverable>
{
protected:
    const Described& shell() const { return DescribedShell(GetParam()); }
    const FakeDescriptor& descriptor() const { return shell().descriptor(); }
};

TEST_P(AaxShell, DescribesItselfFromATemporaryEngine)
{
    const Deliverable& deliverable = GetParam();
    const Described& described = shell();
    // These two checks must pass before descriptor() is called below, since that needs a
    // registered effect.
    ASSERT_TRUE(described.library.loaded()) << described.library.error();
    ASSERT_EQ(described.result, AAX_SUCCESS);
    const std::string product = deliverable.effect ? "Voltarium KX-4 Effect" : "Voltarium KX-4 Synth";
    ASSERT_EQ(described.collection.effects.size(), 1u);
    EXPECT_EQ(described.collection.effects[0].first, "com.orrexa." + product + " AAX");
    EXPECT_EQ(described.collection.manufacturer, "Orrexa");
    EXPECT_EQ(described.collection.packageNames, (std::vector<std::string>{product, "Voltarium KX4"}));
    EXPECT_EQ(described.collection.packageVersion, 1u);

    const FakeDescriptor& d = descriptor();
    EXPECT_EQ(d.names, std::vector<std::string>{product});
    EXPECT_EQ(d.categories, std::vector<std::uint32_t>{deliverable.effect ? 8192u : 2048u});
    EXPECT_NE(d.effectProc(), nullptr);
    EXPECT_NE(d.guiProc(), nullptr); // the engine has an editor
    // Stereo for both, and a mono configuration for the effect only.
    ASSERT_EQ(d.configurations.size(), deliverable.effect ? 2u : 1u);
    // Entry 0 is stereo and entry 1, present for the effect, is mono. They share the manufacturer
    // and product ids and differ in the plug-in id, ORXN against ORXT.
    for (std::size_t i = 0; i < d.configurations.size(); ++i)
    {
        const auto& [setup, midiNode] = d.configurations[i];
        const AAX_EStemFormat format = i == 0 ? AAX_eStemFormat_Stereo : AAX_eStemFormat_Mono;
        EXPECT_EQ(setup.mInputStemFormat, format);
        EXPECT_EQ(setup.mOutputStemFormat, format);
        EXPECT_EQ(setup.mPluginID, i == 0 ? AAX_FourCC('O', 'R', 'X', 'N') : AAX_FourCC('O', 'R', 'X', 'T'));
        EXPECT_EQ(setup.mManufacturerID, AAX_FourCC('O', 'R', 'X', ' '));
        EXPECT_EQ(setup.mProductID,
                  deliverable.effect ? AAX_FourCC('1', 'R', '7', 'A') : AAX_FourCC('X', 'D', '2', 'R'));
        EXPECT_TRUE(setup.mNeedsInputMIDI);
        EXPECT_EQ(midiNode, product + " MIDI In");
        EXPECT_EQ(setup.mInputMIDIChannelMask, 1u);
        EXPECT_FALSE(setup.mNeedsGlobalMIDI);
        EXPECT_TRUE(setup.mNeedsTransport);
        EXPECT_FALSE(setup.mUseHostGeneratedGUI);
        EXPECT_TRUE(setup.mCanBypass);
    }
}

TEST_P(AaxShell, MirrorsTheEnginesParametersBothWays)
{
    FakeInstance instance(descriptor());
    ASSERT_NE(instance.effect, nullptr);
    ASSERT_EQ(instance.initResult, AAX_SUCCESS);
    EXPECT_EQ(instance.controller.latency, 24); // one internal engine block at 48 kHz

    // The shell puts its own bypass at index 0, so the engine's parameters move up by one: engine
    // parameter 0 is at index 1 with the identifier "0". The synth thus shows 35 parameters and
    // the effect 39.
    const std::int32_t engineParameters = GetParam().effect ? 38 : 34;
    ASSERT_EQ(instance.effect->GetNumberOfParameters(), 1 + engineParameters);
    AAX_IParameter* bypass = instance.effect->GetParameter(0);
    EXPECT_EQ(bypass->Identifier(), "MasterBypassID");
    EXPECT_EQ(bypass->Name(), "Master Bypass");
    EXPECT_EQ(bypass->GetNumberOfSteps(), 2);
    EXPECT_EQ(bypass->GetType(), AAX_eParameterType_Discrete);
    EXPECT_EQ(bypass->GetValueString(), "bypass");
    bypass->UpdateNormalizedValue(1.0);
    EXPECT_EQ(bypass->GetValueString(), "on");
    // Back to off, because the gain check further down needs the instance to sound.
    bypass->UpdateNormalizedValue(0.0);
    for (std::int32_t i = 0; i < engineParameters; ++i)
    {
        AAX_IParameter* parameter = instance.effect->GetParameter(i + 1);
        EXPECT_EQ(parameter->Identifier(), std::to_string(i));
        EXPECT_FALSE(parameter->Name().empty()) << i;
        EXPECT_TRUE(parameter->Automatable());
    }

    // A host change reaches the engine: the synth's output gain at zero silences a note, the effect's input gain at
    // zero its input.
    const bool effect = GetParam().effect;
    AAX_IParameter* gain = instance.parameterNamed(effect ? "Input Gain" : "Output Gain");
    ASSERT_NE(gain, nullptr);
    // Plays 16 blocks, 8192 frames, and returns the left channel's peak. The synth gets a new note
    // at the start of each run; the sine is passed to both builds and carries on from block to
    // block within a run.
    auto peakOf16Blocks = [&instance, effect] {
        float peak = 0.0f;
        for (int block = 0; block < 16; ++block)
        {
            if (block == 0 && !effect)
                instance.noteOn(0, 60);
            const std::vector<float> x = Sine(kBlock, block * kBlock);
            peak = std::max(peak, Peak(instance.render(kBlock, {x, x})[0]));
        }
        return peak;
    };
    // Proves that there is sound to silence; without it, the near-zero peak at the end could come
    // from an instance that never played.
    EXPECT_GT(peakOf16Blocks(), 0.01f);
    EXPECT_EQ(instance.effect->UpdateParameterNormalizedValue(gain->Identifier().c_str(), 0.0), AAX_SUCCESS);
    // Three runs are 48 blocks or 24576 frames, about half a second at 48 kHz, before the final
    // measurement.
    for (int settle = 0; settle < 3; ++settle)
        peakOf16Blocks(); // the knob glides down
    EXPECT_LT(peakOf16Blocks(), 1e-4f);
}

TEST_P(AaxShell, AChunkRoundTripRestoresIdenticalAudio)
{
    FakeInstance saved(descriptor());
    ASSERT_NE(saved.effect, nullptr);
    AAX_IParameter* gain = saved.parameterNamed("Output Gain");
    ASSERT_NE(gain, nullptr);
    // Moves the gain off its default, so that the saved state differs from that of a fresh
    // instance; the last comparison depends on it.
    saved.effect->UpdateParameterNormalizedValue(gain->Identifier().c_str(), 0.3);
    // Blocks without a note give the gain time to settle. The other instances get the same 40
    // blocks, so the three stand at the same point when their notes start.
    Play(saved, 40, 0);

    // The reported room: twice the engine's state and 128 KiB more.
    std::uint32_t room = 0;
    // Asked before saving, as a host does to size its buffer. The formula is checked once the real
    // size is known: a state of 1000 bytes would report 2000 + 131072 = 133072.
    ASSERT_EQ(saved.effect->GetChunkSize(kChunkID, &room), AAX_SUCCESS);
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    const std::vector<char> chunk = saved.saveChunk(&result);
    ASSERT_EQ(result, AAX_SUCCESS);
    const auto* header = reinterpret_cast<const AAX_SPlugInChunk*>(chunk.data());
    ASSERT_GT(header->fSize, 0);
    EXPECT_EQ(room, 2u * static_cast<std::uint32_t>(header->fSize) + 131072u);
    EXPECT_EQ(header->fVersion, 1);
    EXPECT_EQ(header->fManID, AAX_FourCC('O', 'R', 'X', ' '));
    EXPECT_EQ(header->fProductID, GetParam().effect ? AAX_FourCC('1', 'R', '7', 'A') : AAX_FourCC('X', 'D', '2', 'R'));
    EXPECT_EQ(header->fPlugInID, AAX_FourCC('O', 'R', 'X', 'N'));
    EXPECT_EQ(header->fChunkID, kChunkID);
    EXPECT_STREQ(header->fName, "VST data");

    FakeInstance restored(descriptor());
    ASSERT_EQ(restored.loadChunk(chunk), AAX_SUCCESS);
    EXPECT_NEAR(restored.parameterNamed("Output Gain")->GetNormalizedValue(), 0.3, 1e-6); // the host sees it
    Play(restored, 40, 0);
    // Saved again, the restored instance gives the same state.
    const std::vector<char> again = restored.saveChunk();
    // 56 bytes is the chunk header, which comes before fData; a shorter buffer could not be read
    // as a header below.
    ASSERT_GE(again.size(), 56u);
    const auto* againHeader = reinterpret_cast<const AAX_SPlugInChunk*>(again.data());
    ASSERT_EQ(againHeader->fSize, header->fSize);
    // The sizes were asserted equal just above, so comparing the saved size stays within both
    // buffers.
    EXPECT_EQ(std::memcmp(againHeader->fData, header->fData, static_cast<std::size_t>(header->fSize)), 0);

    if (GetParam().effect)
        return; // the effect renders its input; the state's sound is the synth's to show
    FakeInstance fresh(descriptor());
    Play(fresh, 40, 0);
    const auto original = Play(saved, 24, 60);
    const auto copy = Play(restored, 24, 60);
    const auto untouched = Play(fresh, 24, 60);
    // Two silent recordings would be equal as well, so the original must be audible for the next
    // check to mean anything.
    EXPECT_GT(Peak(original[0]), 0.001f);
    // Exact equality of the float samples, with no tolerance: the restored state has to lead to
    // the same computation.
    EXPECT_EQ(original, copy);
    // The fresh instance has the default gain, so a difference here shows that the chunk carried
    // the change.
    EXPECT_NE(original, untouched);
}

TEST_P(AaxShell, RefusesChunksThatClaimMoreThanTheHostHolds)
{
    FakeInstance instance(descriptor());
    ASSERT_NE(instance.effect, nullptr);
    // A valid chunk from this very instance. The cases copy it and spoil the size alone, so a
    // refusal cannot be due to another header field.
    const std::vector<char> good = instance.saveChunk();
    ASSERT_FALSE(good.empty());
    const std::int32_t size = reinterpret_cast<const AAX_SPlugInChunk*>(good.data())->fSize;
    // The state as the engine holds it, to see that nothing reached it.
    auto engineState = [&instance] {
        const auto chunk = instance.saveChunk();
        const auto* header = reinterpret_cast<const AAX_SPlugInChunk*>(chunk.data());
        return std::string(header->fData, static_cast<std::size_t>(header->fSize));
    };
    const std::string before = engineState();

    struct Case
    {
        const char* what;
        std::int32_t claimed;
        std::size_t held; // bytes the host passes, header included
    };
    // The true length of the good chunk: the 56-byte header plus the state.
    const std::size_t exact = 56 + static_cast<std::size_t>(size);
    // The second claim sits just below the 32-bit signed limit: adding the 56-byte header gives
    // 0x80000028, which no longer fits, so a check that summed in signed 32 bits would overflow.
    // In the fourth case the claim of 0 is harmless by itself and the held length of 40 is what
    // must be refused.
    const Case cases[] = {
        {"one byte more than the data held", size + 1, exact},
        {"a claim far beyond the buffer", 0x7FFFFFF0, exact},
        {"a negative size", -1, exact},
        {"a buffer shorter than the header", 0, 40},
        {"a claim of 300 MiB that is held", 300 << 20, 0}, // held is filled in below
    };
    for (const Case& c : cases)
    {
        std::vector<char> chunk = good;
        std::size_t held = c.held;
        // A held length of 0 marks the last case. The buffer grows to 56 + 314572800 bytes, so the
        // claim is true and the refusal has to come from the size alone.
        if (held == 0)
        {
            chunk.resize(56 + static_cast<std::size_t>(c.claimed), ' ');
            held = chunk.size();
        }
        reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())->fSize = c.claimed;
        EXPECT_EQ(instance.effect->SetChunk(kChunkID, reinterpret_cast<const AAX_SPlugInChunk*>(chunk.data()),
                                            static_cast<std::uint32_t>(held)),
                  AAX_ERROR_INCORRECT_CHUNK_SIZE)
            << c.what;
    }
    // None of the refused chunks may have reached the engine, not even in part.
    EXPECT_EQ(engineState(), before);

    // Another chunk id is ignored; the chunk index and id are checked.
    std::vector<char> other = good;
    // Filled with '!' so that the state would change visibly if the data were taken despite the
    // foreign id.
    std::memset(reinterpret_cast<AAX_SPlugInChunk*>(other.data())->fData, '!', static_cast<std::size_t>(size));
    // A foreign id counts as success, not as an error; the unchanged state is what shows that it
    // was ignored.
    EXPECT_EQ(instance.effect->SetChunk(AAX_FourCC('O', 'T', 'H', 'R'),
                                        reinterpret_cast<const AAX_SPlugInChunk*>(other.data()),
                                        static_cast<std::uint32_t>(other.size())),
              AAX_SUCCESS);
    EXPECT_EQ(engineState(), before);
    AAX_CTypeID id = 0;
    EXPECT_EQ(instance.effect->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, kChunkID);
    // There is a single chunk, so index 1 is the first one out of range.
    EXPECT_EQ(instance.effect->GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    std::uint32_t room = 0;
    EXPECT_EQ(instance.effect->GetChunkSize(AAX_FourCC('O', 'T', 'H', 'R'), &room), AAX_ERROR_INVALID_CHUNK_ID);
    std::int32_t chunks = 0;
    EXPECT_EQ(instance.effect->GetNumberOfChunks(&chunks), AAX_SUCCESS);
    EXPECT_EQ(chunks, 1);
    // The exact chunk is taken.
    EXPECT_EQ(instance.loadChunk(good), AAX_SUCCESS);
}

TEST_P(AaxShell, LongBlocksRenderInEveryConfiguration)
{
    const Deliverable& deliverable = GetParam();
    // Longer than the 6000 frames that already exceed the mono partner buffer, so a mono render
    // has to be split into slices.
    constexpr int kLong = 8192;
    // The latency the shell reports: one engine block.
    constexpr int kLatency = 24;
    std::vector<AAX_EStemFormat> formats{AAX_eStemFormat_Stereo};
    if (deliverable.effect)
        formats.push_back(AAX_eStemFormat_Mono);
    for (AAX_EStemFormat format : formats)
    {
        SCOPED_TRACE(format == AAX_eStemFormat_Mono ? "mono" : "stereo");
        FakeInstance instance(descriptor(), format);
        ASSERT_NE(instance.effect, nullptr);
        if (!deliverable.effect)
        {
            // Frame 6000 of 8192. The frames before it must be silent and those after it audible,
            // which shows that the offset is honoured within a long block and the note is not
            // moved to its start.
            instance.noteOn(6000, 60); // in the second half of the block
            const auto out = instance.render(kLong);
            std::vector<float> before(out[0].begin(), out[0].begin() + 6000);
            EXPECT_LT(Peak(before), 1e-6f);
            EXPECT_GT(Peak(out[0], 6000), 0.01f);
            continue;
        }
        // The effect's default patch passes its input through one engine block later, across the mono slices too.
        const int channels = instance.channels();
        for (int block = 0; block < 3; ++block)
        {
            const std::vector<float> x = Sine(kLong, block * kLong);
            const auto out =
                instance.render(kLong, std::vector<std::vector<float>>(static_cast<std::size_t>(channels), x));
            // The first block is rendered but not compared, which leaves the engine time to start
            // up; the comparison begins with the second.
            if (block == 0)
                continue;
            // Output frame 24 must equal input frame 0. The frames before it carry the end of the
            // previous block's input, so the loop starts at the latency.
            for (int i = kLatency; i < kLong; ++i)
                ASSERT_NEAR(out[0][static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i - kLatency)], 1e-5f)
                    << "block " << block << " frame " << i;
        }
    }
}

TEST_P(AaxShell, BypassSilencesTheSynthAndPassesTheEffectsInput)
{
    const Deliverable& deliverable = GetParam();
    FakeInstance instance(descriptor());
    ASSERT_NE(instance.effect, nullptr);
    // Set by identifier, the way a host automates it, before anything is rendered.
    ASSERT_EQ(instance.effect->UpdateParameterNormalizedValue("MasterBypassID", 1.0), AAX_SUCCESS);
    const std::vector<float> x = Sine(kBlock);
    // Gives the synth a note to play, so its silence comes from the bypass and not from having
    // nothing to do.
    instance.noteOn(0, 60);
    for (int block = 0; block < 8; ++block)
    {
        const auto out = instance.render(kBlock, {x, x});
        for (int c = 0; c < 2; ++c)
        {
            // Exact equality with the input at the same frame: bypassed audio is passed on
            // unscaled and without the 24-frame delay of the engine's path.
            if (deliverable.effect)
                EXPECT_EQ(out[static_cast<std::size_t>(c)], x);
            else
                EXPECT_EQ(Peak(out[static_cast<std::size_t>(c)]), 0.0f);
        }
    }
}

TEST_P(AaxShell, TheViewReportsTheEditorsSize)
{
    FakeInstance instance(descriptor());
    ASSERT_NE(instance.guiProc, nullptr);
    // Declared after `instance`, so the view is destroyed first, while the effect it was
    // initialised with still exists.
    std::unique_ptr<AAX_IEffectGUI> gui(instance.guiProc());
    ASSERT_EQ(gui->Initialize(instance.effect.get()), AAX_SUCCESS);
    AAX_Point size;
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_GT(size.horz, 100.0f);
    EXPECT_GT(size.vert, 100.0f);
    // A container of no native kind: recorded, but no editor window is opened into it.
    FakeViewContainer container;
    EXPECT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    // Detaches the container, which is declared after the view and so goes away before it.
    EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(gui->GetViewSize(nullptr), AAX_ERROR_NULL_OBJECT);
}

// The name becomes part of the test's name, so the two builds appear as /synth and /effect.
INSTANTIATE_TEST_SUITE_P(Builds, AaxShell, ::testing::Values(kSynth, kEffect),
                         [](const auto& info) { return std::string(info.param.name); });

// The synth's default patch plays a note; the effect's passes its input through (see the long-block test).
TEST(AaxSynthShell, ANoteSoundsAsTheEngineItselfPlaysIt)
{
    FakeInstance instance(DescribedShell(kSynth).descriptor());
    ASSERT_NE(instance.effect, nullptr);
    const auto viaShell = Play(instance, 24, 60);
    EXPECT_GT(Peak(viaShell[0]), 0.01f);
    EXPECT_GT(Peak(viaShell[1]), 0.01f);

    // The same engine hosted directly, with the transport the shell reports while stopped.
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    Vst2Library library(kSynth.engine);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    Vst2HostState host;
    host.timeInfo.sampleRate = 48000.0;
    // Tempo is the one field marked valid; the playing flag is not set, so the engine sees a
    // stopped transport.
    host.timeInfo.flags = kVstTempoValid;
    Vst2Instance direct(library.entry(), host);
    ASSERT_NE(direct.effect(), nullptr);
    // VST2 order: open, set the sample rate while switched off, then switch processing on.
    direct.dispatch(effOpen);
    direct.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    direct.dispatch(effMainsChanged, 0, 1);
    std::vector<std::vector<float>> heard(2);
    for (int block = 0; block < 24; ++block)
    {
        // Lives until the end of the iteration, because the events passed to the engine must stay
        // valid through the processReplacing call that uses them.
        MidiBlock midi;
        if (block == 0)
        {
            // A note-on for note 60 at frame 0 with velocity 100, sent before the block it belongs
            // to is rendered.
            midi.add(0, 0x90, 60, 100);
            direct.dispatch(effProcessEvents, 0, 0, midi.events());
        }
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        direct.effect()->processReplacing(direct.effect(), nullptr, outputs, kBlock);
        heard[0].insert(heard[0].end(), left.begin(), left.end());
        heard[1].insert(heard[1].end(), right.begin(), right.end());
    }
    // Switches processing off before the instance is destroyed, undoing the switch-on above.
    direct.dispatch(effMainsChanged, 0, 0);
    // Bit-exact over 24 blocks and both channels: the shell must add no gain, delay or reordering
    // of its own.
    EXPECT_EQ(viaShell, heard);
}

TEST(AaxShellWithoutEngine, FailsItsDescriptionWithoutTheEngine)
{
    // The shell alone in a folder: no engine beside it (and none installed on a test machine).
    char name[] = "/tmp/aax_shell_alone_XXXXXX";
    // mkdtemp writes the unique suffix into its argument, which is why the template is a writable
    // array and not a literal.
    const fs::path folder = mkdtemp(name);
    const fs::path alone = folder / "voltarium_kx4_aax_synth.so";
    fs::copy_file(VOLTARIUM_KX4_AAX_SYNTH, alone);
    if (fs::exists("/opt/Orrexa/Voltarium KX-4/bin64/Voltarium KX-4 Synth Shared.bin"))
        GTEST_SKIP() << "an installed engine would be found";

    ShellLibrary library(alone.string());
    // The shell must load without its engine; the absence shows up later, when it is asked to
    // describe itself.
    ASSERT_TRUE(library.loaded()) << library.error();
    FakeCollection collection;
    // The failure must come back as an error code, with nothing registered, so that a host is not
    // left with a half-described effect.
    EXPECT_EQ(library.describe(collection), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE(collection.effects.empty());
    fs::remove_all(folder);
}

} // namespace
} // namespace aax_fake_host
