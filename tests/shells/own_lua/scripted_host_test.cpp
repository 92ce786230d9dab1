// Each plug-in in a host that is scripted in Lua 5.3 and exports that Lua's lua_* names from its executable, as
// some Linux DAWs do: loaded through its entry point by JUCE's hosting, two instances play (the synths the note's
// pitch, the effects their input), a state moves from one instance to the other, and the library unloads, while
// the host's own Lua keeps working before, during and after. A plug-in whose Lua calls bound to the host's would
// crash or corrupt the host's Lua here. Under AddressSanitizer the leak check runs at exit too: a library that
// leaves memory behind when it is unloaded (its statics held it) fails the test.

#include "host_script.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <link.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace own_lua_test
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct PlugIn
{
    const char* name;
    const char* path;
    bool vst3;
    bool effect;
    /** The engine library a shell loads and keeps for the life of the process; null for a plug-in that is its
        own engine. */
    const char* keptEngine;
};

void PrintTo(const PlugIn& plugIn, std::ostream* out)
{
    *out << plugIn.name;
}

const PlugIn kPlugIns[] = {
    {"vst2_synth", VOLTARIUM_KX4_VST_SYNTH, false, false, nullptr},
    {"vst2_effect", VOLTARIUM_KX4_VST_EFFECT, false, true, nullptr},
    {"vst3_synth", VOLTARIUM_KX4_VST3_SYNTH, true, false, "/Voltarium KX-4 Synth Shared.bin"},
    {"vst3_effect", VOLTARIUM_KX4_VST3_EFFECT, true, true, "/Voltarium KX-4 Effect Shared.bin"},
    {"vst2_proxy", VOLTARIUM_KX4_VST_PROXY, false, true, "/Voltarium KX-4 Effect Shared.bin"},
};

std::unique_ptr<juce::AudioPluginFormat> FormatFor(const PlugIn& plugIn)
{
    if (plugIn.vst3)
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::VSTPluginFormat>();
}

/** The libraries of the product mapped into this process (plug-ins, shells and engines all carry its name). */
std::vector<std::string> MappedProductLibraries()
{
    std::vector<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("voltarium_kx4") != std::string::npos || name.find("Voltarium KX-4") != std::string::npos)
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &found);
    return found;
}

/** Sign changes per second of the left channel. */
double Frequency(const juce::AudioBuffer<float>& buffer)
{
    int crossings = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        crossings += (buffer.getSample(0, i - 1) < 0.0f) != (buffer.getSample(0, i) < 0.0f) ? 1 : 0;
    return crossings * kRate / (2.0 * buffer.getNumSamples());
}

/** Plays A4 for a while; the held part of the sound. */
juce::AudioBuffer<float> HeldNote(juce::AudioPluginInstance& synth)
{
    juce::AudioBuffer<float> start(2, kBlock * 8);
    juce::AudioBuffer<float> held(2, kBlock * 8);
    start.clear();
    held.clear();
    juce::MidiBuffer midi;
    juce::MidiBuffer none;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0);
    synth.processBlock(start, midi);
    synth.processBlock(held, none);
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOff(1, 69), 0);
    synth.processBlock(start, midi);
    return held;
}

/** Sends a sine through the effect (right channel inverted) for 16 blocks; whether every frame from the eighth
    block on came out as it went in, the plug-in's latency later. */
::testing::AssertionResult PassesItsInput(juce::AudioPluginInstance& effect)
{
    const int latency = effect.getLatencySamples();
    std::vector<float> sent;
    std::vector<float> received;
    juce::MidiBuffer none;
    for (int block = 0; block < 16; ++block)
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            const float x = 0.25f * std::sin(0.01f * static_cast<float>(sent.size()));
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, -x);
            sent.push_back(x);
        }
        effect.processBlock(buffer, none);
        for (int i = 0; i < kBlock; ++i)
        {
            received.push_back(buffer.getSample(0, i));
            if (std::fabs(buffer.getSample(1, i) + buffer.getSample(0, i)) > 1e-6f)
                return ::testing::AssertionFailure() << "the channels differ at frame " << received.size() - 1;
        }
    }
    for (std::size_t i = kBlock * 8; i < received.size(); ++i)
        if (std::fabs(received[i] - sent[i - static_cast<std::size_t>(latency)]) > 1e-5f)
            return ::testing::AssertionFailure() << "frame " << i << " is " << received[i] << ", not "
                                                 << sent[i - static_cast<std::size_t>(latency)];
    return ::testing::AssertionSuccess();
}

/** The instance's host parameter "Tempo"; null when it has none. */
juce::AudioProcessorParameter* Tempo(juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName(64) == "Tempo")
            return parameter;
    return nullptr;
}

/** Runs a few silent blocks, so that what the engine's threads apply has arrived. */
void Settle(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer none;
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        instance.processBlock(buffer, none);
        juce::Thread::sleep(10);
    }
}

/** Scripts from the source tree and an X error handler that lets harmless errors pass. JUCE's GUI is set up by the
    test itself: its module caches let go of the libraries when it shuts down. */
class ScriptedHost : public ::testing::TestWithParam<PlugIn>
{
protected:
    ScriptedHost()
    {
        kx4::testing::IgnoreXErrors();
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    }
};

TEST_P(ScriptedHost, KeepsItsOwnLuaThroughALoadedSession)
{
    const PlugIn& plugIn = GetParam();
    // The conflict the test is about: the process's lua_rawset is the host executable's.
    ASSERT_TRUE(ExecutableExportsLua());
    HostScript host;
    ASSERT_EQ(host.Run(), HostScript::RunAnswer(1));
    ASSERT_TRUE(MappedProductLibraries().empty());

    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto format = FormatFor(plugIn);
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile(types, plugIn.path);
        ASSERT_EQ(types.size(), 1);
        EXPECT_EQ(types[0]->isInstrument, !plugIn.effect);

        std::unique_ptr<juce::AudioPluginInstance> instances[2];
        for (auto& instance : instances)
        {
            juce::String error;
            instance = format->createInstanceFromDescription(*types[0], kRate, kBlock, error);
            ASSERT_NE(instance, nullptr) << error;
            instance->prepareToPlay(kRate, kBlock);
        }
        EXPECT_FALSE(MappedProductLibraries().empty());
        EXPECT_EQ(host.Run(), HostScript::RunAnswer(2));

        for (auto& instance : instances)
        {
            if (plugIn.effect)
            {
                EXPECT_TRUE(PassesItsInput(*instance));
                continue;
            }
            const auto held = HeldNote(*instance);
            EXPECT_NEAR(Frequency(held), 440.0, 440.0 * 0.02);
            EXPECT_GT(held.getRMSLevel(0, 0, held.getNumSamples()), 0.05f);
        }
        EXPECT_EQ(host.Run(), HostScript::RunAnswer(3));

        // A state saved from the first instance, restored into the second.
        auto* tempo = Tempo(*instances[0]);
        ASSERT_NE(tempo, nullptr);
        tempo->setValueNotifyingHost(0.8f);
        Settle(*instances[0]);
        juce::MemoryBlock state;
        instances[0]->getStateInformation(state);
        ASSERT_GT(state.getSize(), 0u);
        ASSERT_NE(Tempo(*instances[1]), nullptr);
        EXPECT_NE(Tempo(*instances[1])->getValue(), 0.8f);
        instances[1]->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        Settle(*instances[1]);
        EXPECT_NEAR(Tempo(*instances[1])->getValue(), 0.8f, 1e-6f);
        if (plugIn.effect)
            EXPECT_TRUE(PassesItsInput(*instances[1]));
        else
            EXPECT_NEAR(Frequency(HeldNote(*instances[1])), 440.0, 440.0 * 0.02);
        EXPECT_EQ(host.Run(), HostScript::RunAnswer(4));

        for (auto& instance : instances)
        {
            instance->releaseResources();
            instance.reset();
        }
    }

    // Unloaded, but for the engine a shell keeps.
    for (const std::string& library : MappedProductLibraries())
        EXPECT_TRUE(plugIn.keptEngine != nullptr && library.ends_with(plugIn.keptEngine)) << library;
    EXPECT_EQ(host.Run(), HostScript::RunAnswer(5));
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, ScriptedHost, ::testing::ValuesIn(kPlugIns),
                         [](const ::testing::TestParamInfo<PlugIn>& info) { return std::string(info.param.name); });

} // namespace
} // namespace own_lua_test
