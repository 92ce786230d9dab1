// Both plug-in libraries in JUCE's own VST hosting, as a musician's host loads them: what the scan reports, the
// channels and parameters, sound from a MIDI note, the effect's fixed path, a host parameter reaching the patch,
// and a state moved from one instance to another.

#include "plugin_under_test.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>

namespace vst2_adapter_test
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
/** One internal block of the engine at 48 kHz. */
constexpr int kLatency = 24;

class JuceHost : public ::testing::Test
{
protected:
    void SetUp() override { voltarium::testing::IgnoreXErrors(); }

    static juce::OwnedArray<juce::PluginDescription> Scan(const Build& build)
    {
        juce::VSTPluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, build.library);
        return types;
    }

    static std::unique_ptr<juce::AudioPluginInstance> Load(const Build& build)
    {
        const auto types = Scan(build);
        if (types.isEmpty())
            return nullptr;
        juce::VSTPluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        if (instance != nullptr)
            instance->prepareToPlay(kRate, kBlock);
        return instance;
    }


    ScopedScriptsFromSourceTree scripts;
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(JuceHost, ReportsBothBuilds)
{
    for (const Build& build : kBuilds)
    {
        const auto types = Scan(build);
        ASSERT_EQ(types.size(), 1) << build.name;
        const juce::PluginDescription& description = *types[0];
        const juce::String name = build.effect ? "Voltarium KX-4 Effect" : "Voltarium KX-4 Synth";
        EXPECT_EQ(description.descriptiveName, name);
        EXPECT_EQ(description.manufacturerName, "Orrexa");
        EXPECT_EQ(description.deprecatedUid, build.effect ? 0x31523741 : 0x58443252); // '1R7A', 'XD2R'
        EXPECT_EQ(description.isInstrument, !build.effect);
        EXPECT_EQ(description.numInputChannels, build.effect ? 2 : 0);
        EXPECT_EQ(description.numOutputChannels, 2);

        auto instance = Load(build);
        ASSERT_NE(instance, nullptr) << build.name;
        EXPECT_EQ(instance->getName(), name);
        EXPECT_EQ(instance->getTotalNumInputChannels(), build.effect ? 2 : 0);
        EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
        EXPECT_EQ(instance->getLatencySamples(), kLatency);
        const auto& parameters = instance->getParameters();
        ASSERT_EQ(parameters.size(), build.effect ? 38 : 34);
        for (auto* parameter : parameters)
            EXPECT_FALSE(parameter->getName(64).isEmpty()) << build.name << " " << parameter->getParameterIndex();
        EXPECT_EQ(parameters[0]->getName(64), "Macro 1");
        EXPECT_EQ(parameters[build.effect ? 14 : 12]->getName(64), "Output Gain");
        EXPECT_EQ(parameters[build.effect ? 22 : 18]->getName(64), "Tempo");
        instance->releaseResources();
    }
}

/** Effect-build host parameters. */
constexpr int kInputGain = 4;
constexpr int kDryWet = 18;

/** Feeds a sine into the effect block by block and collects the left channel in and out. */
struct EffectRun
{
    explicit EffectRun(juce::AudioPluginInstance& effect) : effect(effect) {}

    void Blocks(int count)
    {
        juce::MidiBuffer midi;
        for (int block = 0; block < count; ++block)
        {
            juce::AudioBuffer<float> buffer(2, kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                const float x = 0.25f * std::sin(0.01f * static_cast<float>(sent.size()));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, -x);
                sent.push_back(x);
            }
            effect.processBlock(buffer, midi);
            for (int i = 0; i < kBlock; ++i)
            {
                received.push_back(buffer.getSample(0, i));
                ASSERT_NEAR(buffer.getSample(1, i), -buffer.getSample(0, i), 1e-6f);
            }
        }
    }

    float PeakOfLast(int frames) const
    {
        float peak = 0.0f;
        for (std::size_t i = received.size() - static_cast<std::size_t>(frames); i < received.size(); ++i)
            peak = std::max(peak, std::fabs(received[i]));
        return peak;
    }

    juce::AudioPluginInstance& effect;
    std::vector<float> sent;
    std::vector<float> received;
};

TEST_F(JuceHost, TheEffectPassesItsInputThroughTheFixedPathOneBlockLater)
{
    auto effect = Load(kEffectBuild);
    ASSERT_NE(effect, nullptr);
    // The default patch has nothing between its input and output modules: all dry, the host hears its input.
    effect->getParameters()[kDryWet]->setValueNotifyingHost(0.0f);
    EffectRun run(*effect);
    run.Blocks(16);
    for (std::size_t i = kBlock * 8; i < run.received.size(); ++i)
        ASSERT_NEAR(run.received[i], run.sent[i - kLatency], 1e-5f) << "frame " << i;
}

TEST_F(JuceHost, AHostParameterMovesTheLinkedInput)
{
    // Effect build, host parameter 4: the input module's gain, on the dry path.
    auto effect = Load(kEffectBuild);
    ASSERT_NE(effect, nullptr);
    effect->getParameters()[kDryWet]->setValueNotifyingHost(0.0f);
    EffectRun run(*effect);
    run.Blocks(8);
    const float before = run.PeakOfLast(kBlock * 2);
    EXPECT_NEAR(before, 0.25f, 0.01f);
    effect->getParameters()[kInputGain]->setValueNotifyingHost(0.0f);
    run.Blocks(24); // the knob glides
    EXPECT_LT(run.PeakOfLast(kBlock * 2), 1e-4f);
}

/** The id of the first module of `type` in a patch text, or an empty text. */
std::string ModuleId(const std::string& patch, const std::string& type)
{
    std::smatch match;
    const std::regex record("\"" + type + "\",\\s*\\d+,\\s*(\\d+),");
    return std::regex_search(patch, match, record) ? match[1].str() : std::string();
}

/** The AEffect behind a JUCE instance: the state chunk as the plug-in writes it, without JUCE's bank wrapping. */
AEffect* EffectOf(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVSTClient(const VSTClient& client) override { effect = client.getAEffectPtr(); }
        AEffect* effect = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.effect;
}

/** Sign changes per second of the left channel. */
double Frequency(const juce::AudioBuffer<float>& buffer)
{
    int crossings = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        crossings += (buffer.getSample(0, i - 1) < 0.0f) != (buffer.getSample(0, i) < 0.0f) ? 1 : 0;
    return crossings * kRate / (2.0 * buffer.getNumSamples());
}

// The default patch makes no sound of its own; a patch with an oscillator on the keyboard's pitch plays the
// note a host sends.
TEST_F(JuceHost, AMidiNoteIntoTheSynthPlaysItsPitch)
{
    auto synth = Load(kSynthBuild);
    ASSERT_NE(synth, nullptr);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block(2, kBlock);
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0);
    synth->processBlock(block, midi);
    EXPECT_EQ(block.getMagnitude(0, kBlock), 0.0f);

    AEffect* fx = EffectOf(*synth);
    ASSERT_NE(fx, nullptr);
    void* chunk = nullptr;
    const auto size = fx->dispatcher(fx, effGetChunk, 0, 0, &chunk, 0.0f);
    ASSERT_GT(size, 0);
    std::string patch(static_cast<const char*>(chunk), static_cast<std::size_t>(size));
    const std::string keyboard = ModuleId(patch, "MasterMidiToCV");
    const std::string output = ModuleId(patch, "StereoAudioOut");
    ASSERT_FALSE(keyboard.empty() || output.empty()) << patch;
    const auto at = [&](const std::string& text) {
        const auto position = patch.find(text);
        EXPECT_NE(position, std::string::npos) << text;
        return position;
    };
    const std::string oscillator = "123456789";
    patch.replace(at("connections = {},"), std::strlen("connections = {},"),
                  "connections = {{" + keyboard + ", \"outPitch\", " + oscillator + ", \"inModularPitch\", 0}, {" +
                      oscillator + ", \"outAudio\", " + output + ", \"inAudio1\", 0}},");
    patch.replace(at("contents = {},"), std::strlen("contents = {},"),
                  "contents = {{\"Module\", \"CompactVCO\", 1, " + oscillator + ", \"Compact VCO\", {}, {}, {}, \"\"}},");
    ASSERT_EQ(fx->dispatcher(fx, effSetChunk, 0, static_cast<VstIntPtr>(patch.size()), patch.data(), 0.0f),
              static_cast<VstIntPtr>(patch.size()));

    juce::AudioBuffer<float> note(2, kBlock * 8);
    juce::AudioBuffer<float> held(2, kBlock * 8);
    juce::MidiBuffer none;
    synth->processBlock(note, none); // the new patch takes over
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0);
    synth->processBlock(note, midi); // the note, then a held A4
    synth->processBlock(held, none);
    EXPECT_NEAR(Frequency(held), 440.0, 440.0 * 0.02);
    EXPECT_GT(held.getRMSLevel(0, 0, held.getNumSamples()), 0.05f);
    EXPECT_LE(held.getMagnitude(0, held.getNumSamples()), 1.0f);

    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOn(1, 81, static_cast<juce::uint8>(100)), 0);
    synth->processBlock(note, midi);
    synth->processBlock(held, none);
    EXPECT_NEAR(Frequency(held), 880.0, 880.0 * 0.02); // an octave up
}

TEST_F(JuceHost, AStateRestoredInASecondInstanceRendersTheSame)
{
    for (const Build& build : kBuilds)
    {
        auto first = Load(build);
        ASSERT_NE(first, nullptr) << build.name;
        ASSERT_GT(first->getParameters().size(), 22) << build.name;
        first->getParameters()[build.effect ? 22 : 18]->setValueNotifyingHost(0.8f); // the clock's tempo
        juce::AudioBuffer<float> warm(2, kBlock);
        juce::MidiBuffer none;
        first->processBlock(warm, none);

        juce::MemoryBlock state;
        first->getStateInformation(state);
        ASSERT_GT(state.getSize(), 0u) << build.name;
        auto second = Load(build);
        ASSERT_NE(second, nullptr) << build.name;
        second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

        // Both from a clean start: the first one reloads its own state too.
        first->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> a(2, kBlock), b(2, kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                const float x = build.effect ? 0.2f * std::sin(0.013f * static_cast<float>(block * kBlock + i)) : 0;
                a.setSample(0, i, x);
                a.setSample(1, i, x);
            }
            b.makeCopyOf(a);
            juce::MidiBuffer midi;
            if (block == 1)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 10);
            first->processBlock(a, midi);
            second->processBlock(b, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << build.name << " block " << block;
        }
    }
}

} // namespace
} // namespace vst2_adapter_test
