// Both plug-in libraries in JUCE's own VST hosting, as a musician's host loads them: what the scan reports, the
// channels and parameters, sound from a MIDI note, the effect's fixed path, a host parameter reaching the patch,
// and a state moved from one instance to another.

#include "juce_hosted_plugin.h"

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
    static std::unique_ptr<juce::AudioPluginInstance> Load(const Build& build)
    {
        return LoadWithJuce(build, kRate, kBlock);
    }

    JuceHostSession session;
};

TEST_F(JuceHost, ReportsBothBuilds)
{
    for (const Build& build : kBuilds)
    {
        const auto types = ScanWithJuce(build);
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
    // All dry, the host hears its input.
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

/** Sign changes per second of the left channel. */
double Frequency(const juce::AudioBuffer<float>& buffer)
{
    int crossings = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        crossings += (buffer.getSample(0, i - 1) < 0.0f) != (buffer.getSample(0, i) < 0.0f) ? 1 : 0;
    return crossings * kRate / (2.0 * buffer.getNumSamples());
}

/** The state chunk of an instance, as the plug-in writes it. */
std::string Chunk(juce::AudioPluginInstance& instance)
{
    AEffect* fx = EffectOf(instance);
    void* chunk = nullptr;
    const auto size = fx != nullptr ? fx->dispatcher(fx, effGetChunk, 0, 0, &chunk, 0.0f) : 0;
    return size > 0 ? std::string(static_cast<const char*>(chunk), static_cast<std::size_t>(size)) : std::string();
}

/** Hands a patch text to the plug-in as the host's state; whether it was taken. */
bool SetChunk(juce::AudioPluginInstance& instance, std::string patch)
{
    AEffect* fx = EffectOf(instance);
    return fx != nullptr && fx->dispatcher(fx, effSetChunk, 0, static_cast<VstIntPtr>(patch.size()), patch.data(),
                                           0.0f) == static_cast<VstIntPtr>(patch.size());
}

/** The factory patch files of a build, from the build tree's data folder. */
juce::Array<juce::File> FactoryPatches(const Build& build)
{
    const juce::File folder =
        juce::File(VOLTARIUM_DATA_DIR).getChildFile("Patches").getChildFile(build.effect ? "Effect" : "Synth");
    auto files = folder.findChildFiles(juce::File::findFiles, false, "*.llon");
    files.sort();
    return files;
}

/** Plays A4 into a synth for a while; the held part of the sound. */
juce::AudioBuffer<float> HeldNote(juce::AudioPluginInstance& synth, int note = 69)
{
    juce::AudioBuffer<float> start(2, kBlock * 8);
    juce::AudioBuffer<float> held(2, kBlock * 8);
    start.clear();
    juce::MidiBuffer none;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
    synth.processBlock(start, midi);
    held.clear();
    synth.processBlock(held, none);
    return held;
}

bool Finite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(c, i)))
                return false;
    return true;
}

// A new synth instance starts on the Init patch: silent until a note, then the note's pitch.
TEST_F(JuceHost, ANewSynthStartsOnInitAndPlaysTheNotesPitch)
{
    auto synth = Load(kSynthBuild);
    ASSERT_NE(synth, nullptr);
    juce::AudioBuffer<float> quiet(2, kBlock * 4);
    quiet.clear();
    juce::MidiBuffer none;
    synth->processBlock(quiet, none);
    EXPECT_EQ(quiet.getMagnitude(0, quiet.getNumSamples()), 0.0f);
    EXPECT_NE(Chunk(*synth).find("\"CompactVCO\""), std::string::npos);

    const auto held = HeldNote(*synth);
    EXPECT_NEAR(Frequency(held), 440.0, 440.0 * 0.02);
    EXPECT_GT(held.getRMSLevel(0, 0, held.getNumSamples()), 0.05f);
    EXPECT_LE(held.getMagnitude(0, held.getNumSamples()), 1.0f);
    EXPECT_NEAR(Frequency(HeldNote(*synth, 81)), 880.0, 880.0 * 0.02); // an octave up
}

// A new effect instance starts on its Init patch: inserted on a track it changes nothing.
TEST_F(JuceHost, ANewEffectPassesItsInputUnchanged)
{
    auto effect = Load(kEffectBuild);
    ASSERT_NE(effect, nullptr);
    EffectRun run(*effect);
    run.Blocks(16);
    for (std::size_t i = kBlock * 8; i < run.received.size(); ++i)
        ASSERT_NEAR(run.received[i], run.sent[i - kLatency], 1e-5f) << "frame " << i;
}

// The host's state wins over the scripts' Init, however long the instance runs afterwards.
TEST_F(JuceHost, ARestoredStateIsNotReplacedByInit)
{
    for (const Build& build : kBuilds)
    {
        const auto patches = FactoryPatches(build);
        ASSERT_FALSE(patches.isEmpty()) << build.name;
        auto instance = Load(build);
        ASSERT_NE(instance, nullptr) << build.name;
        std::string restored = patches[0].loadFileAsString().toStdString();
        const std::string tempo = "inTempo = {1,";
        const auto at = restored.find(tempo);
        ASSERT_NE(at, std::string::npos);
        restored.replace(at, tempo.size(), "inTempo = {2.5,");
        ASSERT_TRUE(SetChunk(*instance, restored)) << build.name;
        for (int i = 0; i < 10; ++i)
        {
            juce::AudioBuffer<float> block(2, kBlock);
            block.clear();
            juce::MidiBuffer none;
            instance->processBlock(block, none);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        EXPECT_NE(Chunk(*instance).find("inTempo = {2.5"), std::string::npos) << build.name;
    }
}

// Every factory patch of each build loads through that build's reader and renders finite sound; the synth's
// sound from a MIDI note.
TEST_F(JuceHost, EveryFactoryPatchLoadsAndRenders)
{
    for (const Build& build : kBuilds)
    {
        const auto patches = FactoryPatches(build);
        ASSERT_GE(patches.size(), 3) << build.name;
        EXPECT_TRUE(patches.contains(patches[0].getSiblingFile("Init.llon"))) << build.name;
        for (const juce::File& file : patches)
        {
            SCOPED_TRACE(build.name + std::string(" ") + file.getFileName().toStdString());
            auto instance = Load(build);
            ASSERT_NE(instance, nullptr);
            const std::string text = file.loadFileAsString().toStdString();
            ASSERT_TRUE(SetChunk(*instance, text));
            // Every cable of the file survives the reader: a misspelt port would be dropped with a warning.
            const std::regex cable("\\{\\s*\\d+,\\s*\"\\w+\",\\s*\\d+,\\s*\"\\w+\",\\s*0,?\\s*\\}");
            const auto count = [&](const std::string& patch) {
                return std::distance(std::sregex_iterator(patch.begin(), patch.end(), cable), std::sregex_iterator());
            };
            EXPECT_EQ(count(Chunk(*instance)), count(text));
            if (build.effect)
            {
                EffectRun run(*instance);
                run.Blocks(32);
                float peak = 0.0f;
                for (float x : run.received)
                {
                    ASSERT_TRUE(std::isfinite(x));
                    peak = std::max(peak, std::fabs(x));
                }
                EXPECT_GT(peak, 0.01f);
                EXPECT_LE(peak, 1.0f);
            }
            else
            {
                const auto held = HeldNote(*instance, 48);
                EXPECT_TRUE(Finite(held));
                EXPECT_GT(held.getRMSLevel(0, 0, held.getNumSamples()), 0.01f);
                EXPECT_LE(held.getMagnitude(0, held.getNumSamples()), 1.0f);
            }
        }
    }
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
            // Each its own events: a host's buffer comes back holding the plug-in's output events.
            juce::MidiBuffer midiA, midiB;
            if (block == 1)
            {
                midiA.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 10);
                midiB = midiA;
            }
            first->processBlock(a, midiA);
            second->processBlock(b, midiB);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << build.name << " block " << block;
        }
    }
}

} // namespace
} // namespace vst2_adapter_test
