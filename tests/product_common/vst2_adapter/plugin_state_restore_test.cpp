// A restored state wins over every host value set before it, in both builds, whether audio runs or not: every host
// parameter reads back the value it had when the state was saved, and saving again gives the same state.

#include "juce_hosted_plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vst2_adapter_test
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

enum class Audio
{
    never,      ///< loaded, never switched on
    stopped,    ///< switched on, but the host renders nothing
    sometimes,  ///< a block rendered before the save, none after
};

const char* Name(Audio audio)
{
    switch (audio)
    {
    case Audio::never:
        return "never switched on";
    case Audio::stopped:
        return "switched on, no audio";
    case Audio::sometimes:
        return "audio before the save";
    }
    return "";
}

std::unique_ptr<juce::AudioPluginInstance> Load(const Build& build, Audio audio)
{
    return LoadWithJuce(build, kRate, kBlock, audio != Audio::never);
}

/** A spread of host values, different for each parameter and each round. */
float HostValue(int parameter, int round)
{
    return static_cast<float>((parameter * 37 + round * 53) % 100) / 99.0f;
}

/** Parameters whose value the saved patch does not hold: the spares link to nothing, and the effect amounts are
    remote controls of the output effects' own amount knobs, which a load takes them back to. */
bool CarriedByThePatch(const juce::String& name)
{
    return !name.startsWith("Spare") && !name.startsWith("Effect 1 Amount") && !name.startsWith("Effect 2 Amount");
}

std::vector<float> Values(juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

/** Every parameter the patch carries, and the spares. The effect amounts stay: a load takes them back to the
    effects' own knobs, so a saved patch that holds another value for them does not read back the same. */
void SetAll(juce::AudioPluginInstance& instance, int round)
{
    for (auto* parameter : instance.getParameters())
        if (!parameter->getName(64).startsWith("Effect "))
            parameter->setValue(HostValue(parameter->getParameterIndex(), round));
}

class StateRestore : public ::testing::Test
{
protected:
    JuceHostSession session;
};

TEST_F(StateRestore, ARestoreWinsOverEveryHostValueSetBeforeIt)
{
    for (const Build& build : kBuilds)
        for (const Audio audio : {Audio::never, Audio::stopped, Audio::sometimes})
        {
            const std::string label = std::string(build.name) + ", " + Name(audio);
            auto instance = Load(build, audio);
            ASSERT_NE(instance, nullptr) << label;

            // Host values that no audio has carried into the patch yet.
            SetAll(*instance, 0);
            if (audio == Audio::sometimes)
            {
                juce::AudioBuffer<float> block(2, kBlock);
                juce::MidiBuffer none;
                block.clear();
                instance->processBlock(block, none);
                SetAll(*instance, 1);
            }
            juce::MemoryBlock saved;
            instance->getStateInformation(saved);
            ASSERT_GT(saved.getSize(), 0u) << label;
            const std::vector<float> expected = Values(*instance);

            // Several rounds: a restore that only works every other time shows here.
            for (int round = 2; round < 5; ++round)
            {
                SetAll(*instance, round);
                instance->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
                const std::vector<float> restored = Values(*instance);
                ASSERT_EQ(restored.size(), expected.size()) << label;
                for (std::size_t i = 0; i < expected.size(); ++i)
                {
                    const juce::String name = instance->getParameters()[(int) i]->getName(64);
                    if (!CarriedByThePatch(name))
                        continue;
                    EXPECT_FLOAT_EQ(restored[i], expected[i]) << label << ", round " << round << ": " << name;
                }

                juce::MemoryBlock again;
                instance->getStateInformation(again);
                EXPECT_EQ(again, saved) << label << ", round " << round;
            }
            // Switching the plug-in off and on again sends the host's values back in: the patch must not move.
            if (audio != Audio::never)
                instance->releaseResources();
            instance->prepareToPlay(kRate, kBlock);
            juce::MemoryBlock resumed;
            instance->getStateInformation(resumed);
            EXPECT_EQ(resumed, saved) << label << ", after switching on again";
            instance->releaseResources();
        }
}

} // namespace
} // namespace vst2_adapter_test
