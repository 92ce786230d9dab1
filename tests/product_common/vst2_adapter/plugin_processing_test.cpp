// The host's audio entry of both libraries through the dlopen harness: long host buffers cut into slices, MIDI
// timed across them, and the bypass ramps our shells get in the effect build.

#include "plugin_under_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vst2_adapter_test
{
namespace
{

std::vector<std::vector<float>> Sine(int frames, int offset = 0)
{
    std::vector<std::vector<float>> signal(2, std::vector<float>(static_cast<std::size_t>(frames)));
    for (int i = 0; i < frames; ++i)
    {
        signal[0][i] = 0.5f * std::sin(0.05f * static_cast<float>(i + offset));
        signal[1][i] = 0.25f * std::cos(0.031f * static_cast<float>(i + offset));
    }
    return signal;
}

TEST(HostProcessing, ALongBufferIsTheSameAsItsSlicesWithTheEventsMoved)
{
    LoadedPlugIn whole(kSynthBuild, 48000.0f);
    LoadedPlugIn sliced(kSynthBuild, 48000.0f);
    ASSERT_TRUE(whole.ok() && sliced.ok());

    MidiBlock wholeMidi;
    wholeMidi.add(600, 0x90, 60, 110);
    const auto long_ = whole.render(1000, {}, &wholeMidi);

    const auto first = sliced.render(512);
    MidiBlock laterMidi;
    laterMidi.add(88, 0x90, 60, 110);
    const auto second = sliced.render(488, {}, &laterMidi);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(long_[c][i], first[c][i]) << "channel " << c << " frame " << i;
        for (int i = 0; i < 488; ++i)
            ASSERT_EQ(long_[c][512 + i], second[c][i]) << "channel " << c << " frame " << 512 + i;
    }
}

TEST(HostProcessing, NullHostArraysAndEmptyBuffersAreHarmless)
{
    for (const Build& build : kBuilds)
    {
        LoadedPlugIn plugIn(build);
        ASSERT_TRUE(plugIn.ok()) << build.name;
        AEffect& fx = plugIn.effect();
        fx.processReplacing(&fx, nullptr, nullptr, 256);
        float* none[2] = {nullptr, nullptr};
        fx.processReplacing(&fx, none, none, 256);
        fx.processReplacing(&fx, none, none, 0);
        fx.processReplacing(&fx, none, none, -5);
        const auto rendered = plugIn.render(64);
        for (float x : rendered[0])
            ASSERT_TRUE(std::isfinite(x));
    }
}

// The effect behind one of our shells: bypass crossfades to the dry input and back, while a twin that is never
// bypassed shows what the engine made meanwhile.
TEST(HostBypass, RampsToTheDryInputAndBackBehindOurShells)
{
    constexpr float kRate = 44100.0f;
    LoadedPlugIn bypassed(kEffectBuild, kRate, true);
    LoadedPlugIn twin(kEffectBuild, kRate, true);
    ASSERT_TRUE(bypassed.ok() && twin.ok());
    ASSERT_EQ(bypassed.instance->canDo("bypass"), 1);

    int position = 0;
    const auto both = [&](int frames) {
        const auto input = Sine(frames, position);
        position += frames;
        return std::make_tuple(input, bypassed.render(frames, input), twin.render(frames, input));
    };
    both(2048); // the engine settles

    // 64 frames are shorter than the 2 ms ramp: the ramp spans the buffer.
    bypassed.instance->dispatch(effSetBypass, 0, 1);
    {
        const auto [dry, out, processed] = both(64);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 64; ++k)
            {
                const float gain = std::max(1.0f - static_cast<float>(k + 1) / 64.0f, 0.0f);
                ASSERT_NEAR(out[c][k], dry[c][k] + gain * (processed[c][k] - dry[c][k]), 1e-6f) << k;
            }
    }
    {
        const auto [dry, out, processed] = both(300);
        EXPECT_EQ(out, dry); // bypassed: the input exactly
    }

    // Switching off at 44100 Hz: the gain rises by 0.011338 a sample and is 1 from the 89th sample on.
    bypassed.instance->dispatch(effSetBypass, 0, 0);
    {
        const auto [dry, out, processed] = both(512);
        const float step = 499.99997f / kRate;
        for (int c = 0; c < 2; ++c)
        {
            for (int k = 0; k < 512; ++k)
            {
                const float gain = std::min(static_cast<float>(k + 1) * step, 1.0f);
                ASSERT_NEAR(out[c][k], dry[c][k] + gain * (processed[c][k] - dry[c][k]), 1e-6f) << k;
                if (k >= 88)
                {
                    ASSERT_EQ(out[c][k], processed[c][k]) << k;
                }
            }
        }
    }
    {
        const auto [dry, out, processed] = both(256);
        EXPECT_EQ(out, processed);
    }
}

TEST(HostBypass, ForeignHostsAndTheSynthBuildKeepTheProcessedSignal)
{
    for (const Build& build : kBuilds)
    {
        LoadedPlugIn plugIn(build, 48000.0f, !build.effect); // the synth build even behind our shell
        LoadedPlugIn twin(build, 48000.0f, !build.effect);
        ASSERT_TRUE(plugIn.ok() && twin.ok()) << build.name;
        EXPECT_EQ(plugIn.instance->canDo("bypass"), 0) << build.name;
        plugIn.instance->dispatch(effSetBypass, 0, 1);
        for (int block = 0; block < 4; ++block)
        {
            const auto input = Sine(256, block * 256);
            EXPECT_EQ(plugIn.render(256, input), twin.render(256, input)) << build.name << " block " << block;
        }
    }
}

} // namespace
} // namespace vst2_adapter_test
