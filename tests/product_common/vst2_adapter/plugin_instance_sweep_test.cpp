// A host session with two instances in JUCE's VST hosting: the first is rendered through a sweep of sample rates
// and block sizes, its state is saved, a second instance is created right after and given that state, both render,
// and both are closed. Heap faults between instances showed up in this order; under AddressSanitizer it runs by hand
// a thousand times (VOLTARIUM_SWEEP_ROUNDS sets the rounds in one process).

#include "juce_hosted_plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace vst2_adapter_test
{
namespace
{

struct Setting
{
    double rate;
    int block;
};

// Rates from 22.05 to 192 kHz (internal blocks of 11 to 96 frames), blocks shorter and longer than an internal
// block, odd lengths and the longest a host commonly asks for.
constexpr Setting kSweep[] = {{44100.0, 512}, {48000.0, 64},   {96000.0, 1024}, {22050.0, 7},
                              {192000.0, 4096}, {88200.0, 441}, {32000.0, 1},    {48000.0, 512}};

int Rounds()
{
    const char* text = std::getenv("VOLTARIUM_SWEEP_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 1;
    return rounds > 0 ? rounds : 1;
}

std::unique_ptr<juce::AudioPluginInstance> Create(const Build& build, const Setting& setting)
{
    return LoadWithJuce(build, setting.rate, setting.block);
}

/** Renders blocks of the length with a note at the start and a little input; false when anything comes out
    that is not a finite sample. Hosts may pass fewer frames than the block size they announced: the last block is
    shorter. */
bool Render(juce::AudioPluginInstance& instance, int block, int count)
{
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    for (int b = 0; b < count; ++b)
    {
        const int frames = b == count - 1 && block > 1 ? block / 2 + 1 : block;
        juce::AudioBuffer<float> buffer(channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample(c, i, 0.1f * std::sin(0.02f * static_cast<float>(b * block + i)));
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        instance.processBlock(buffer, midi);
        for (int c = 0; c < instance.getTotalNumOutputChannels(); ++c)
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite(buffer.getSample(c, i)))
                    return false;
    }
    return true;
}

class InstanceSweep : public ::testing::TestWithParam<Build>
{
protected:
    JuceHostSession session;
};

TEST_P(InstanceSweep, SweepSaveSecondInstanceRestoreAndCloseBoth)
{
    const Build& build = GetParam();
    for (int round = 0, rounds = Rounds(); round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto first = Create(build, kSweep[0]);
        ASSERT_NE(first, nullptr);
        for (const Setting& setting : kSweep)
        {
            first->releaseResources();
            first->prepareToPlay(setting.rate, setting.block);
            // Enough blocks to cover several internal blocks even at the shortest lengths.
            ASSERT_TRUE(Render(*first, setting.block, setting.block < 64 ? 40 : 4))
                << setting.rate << " Hz, " << setting.block << " frames";
        }
        first->getParameters()[build.effect ? 22 : 18]->setValueNotifyingHost(0.7f); // the clock's tempo

        juce::MemoryBlock state;
        first->getStateInformation(state);
        ASSERT_GT(state.getSize(), 0u);

        const Setting& last = kSweep[std::size(kSweep) - 1];
        auto second = Create(build, last);
        ASSERT_NE(second, nullptr);
        second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_TRUE(Render(*second, last.block, 4));
        EXPECT_TRUE(Render(*first, last.block, 4));

        // The second one holds the same patch: its state reads back as the first one's.
        juce::MemoryBlock again;
        second->getStateInformation(again);
        EXPECT_EQ(again.getSize(), state.getSize());

        // Closed in the order of the round: the one made last goes first every other time.
        if (round % 2 == 0)
            second.reset();
        first->releaseResources();
        first.reset();
        second.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, InstanceSweep, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vst2_adapter_test
