// The crusher and the stereo delay run their channels in one loop; they must give, sample for sample, exactly what
// they gave when each channel ran on its own (kept as reference_*), over the settings whose code paths differ.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "duredod4/modules/audio_delay.h"
#include "duredod4/modules/crusher.h"
#include "modules/effects/reference_audio_delay.h"
#include "modules/effects/reference_crusher.h"
#include "support/sample_differences.h"

namespace
{

constexpr float kRate = 44100.0f;
// Fixed for the whole file: the noise buffers fill exactly this many samples and Differences
// compares exactly as many, so Process must be called with the same count.
constexpr std::size_t kFrames = 22;
constexpr std::size_t kBlocks = 3000;

/** A producer's buffer refilled with noise of `level` each block. */
struct NoiseBuffer
{
    nd4::OutputBuffer buffer;
    // Each buffer owns its generator, so its noise depends on its seed alone and not on the order
    // in which buffers are refilled.
    std::mt19937 random;

    explicit NoiseBuffer(unsigned seed) : random(seed) {}

    void Next(float level)
    {
        std::uniform_real_distribution<float> noise(-level, level);
        for (std::size_t i = 0; i < kFrames; ++i)
        {
            buffer.samples[i] = noise(random);
        }
        // The samples are written directly here, and the noise starts at frame 0, so no leading
        // stretch may stay marked as silent.
        buffer.silentPrefix = 0;
    }
};

/** Counts the samples of `got` that differ from `want` in any bit (NaN equals NaN). */
std::size_t Differences(const nd4::OutputBuffer& got, const nd4::OutputBuffer& want)
{
    return kx4::testing::SampleDifferences(got.samples, want.samples, kFrames);
}

} // namespace

// Runs both crushers side by side on shared noise and identical controls. Sound and clip LEDs are
// counted separately, so a failure tells which of them drifted.
TEST(ChannelsTogether, CrusherSoundsExactlyAsBefore)
{
    struct Case
    {
        const char* name;
        float bits;
        float rate; ///< "inDownsamplingRate"; 10 turns the hold off
        float ac;
        float level;
        bool controlsMove;
        // When false, the second input gets no source, which leaves the mono copy to supply the
        // second channel.
        bool rightWired;
    };
    const Case cases[] = {
        {"hold, quantiser and AC coupling", 4.0f, 4.0f, 10.0f, 5.0f, false, true},
        {"quantiser only", 3.0f, 10.0f, 0.0f, 5.0f, false, true},
        {"hold only", 10.0f, 2.0f, 0.0f, 5.0f, false, true},
        {"AC coupling only, moving controls", 10.0f, 10.0f, 10.0f, 5.0f, true, true},
        {"beyond the window", 6.0f, 3.0f, 10.0f, 12.0f, true, true},
        {"one channel, spread", 5.0f, 3.0f, 10.0f, 5.0f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::Crusher<2> got(kRate);
        nd4::reference::Crusher<2> want(kRate);
        // Switched on in each case, on both crushers, though it matters just where the right input
        // is left unwired.
        got.SetMonoCopy(true);
        want.SetMonoCopy(true);
        NoiseBuffer left(1);
        NoiseBuffer right(2);
        got.inAudio[0].SetSource(&left.buffer);
        want.inAudio[0].SetSource(&left.buffer);
        if (c.rightWired)
        {
            got.inAudio[1].SetSource(&right.buffer);
            want.inAudio[1].SetSource(&right.buffer);
        }
        std::size_t differences = 0;
        std::size_t ledDifferences = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            // One slow sine drives the moving controls: 3000 blocks x 0.01 is 30 radians, nearly
            // five full swings, so each control passes through both its extremes several times.
            const float wave = std::sin(0.01f * static_cast<float>(b));
            // Generic because the two crushers are different types with the same input names.
            // Setting both through one lambda keeps their controls from drifting apart when a case
            // is edited.
            const auto set = [&](auto& dsp) {
                dsp.inBitcrush.value = c.bits;
                // Swings by 1 either way. The moving case with rate 10 therefore runs from 9 to 11
                // and crosses the setting that turns the hold off.
                dsp.inDownsamplingRate.value = c.controlsMove ? c.rate + wave : c.rate;
                dsp.inACCoupling.value = c.ac;
                dsp.inCrushBias.value = c.controlsMove ? 0.5f * wave : 0.0f;
                // Covers fully dry to fully wet, 0 to 10, when moving; the resting value of 8
                // keeps both parts in the output.
                dsp.inMix.value = c.controlsMove ? 5.0f + 5.0f * wave : 8.0f;
                dsp.inOutputGain.value = c.controlsMove ? 5.0f + wave : 5.0f;
            };
            set(got);
            set(want);
            // The right buffer is refilled even when unwired; nothing reads it then.
            left.Next(c.level);
            right.Next(c.level);
            got.Process(kFrames);
            want.Process(kFrames);
            for (std::size_t k = 0; k < 2; ++k)
            {
                differences += Differences(got.outAudio[k], want.outAudio[k]);
                ledDifferences += got.outInputClipLed[k].value != want.outInputClipLed[k].value ? 1 : 0;
            }
        }
        EXPECT_EQ(differences, 0u);
        EXPECT_EQ(ledDifferences, 0u);
    }
}

// Compares the two-channel delays over steady and moving times, with their own or an external
// feedback signal. The output feeds later output through the delay, so an early difference can
// keep showing up in later blocks.
TEST(ChannelsTogether, StereoDelaySoundsExactlyAsBefore)
{
    struct Case
    {
        const char* name;
        float lowPass;
        float highPass;
        bool timeMoves;
        bool compensate;
        bool externalFeedback;
        bool clears;
    };
    const Case cases[] = {
        {"steady, both filters", 4.0f, -2.0f, false, false, false, false},
        {"moving time, filters bypassed, compensation", 6.393856f, -4.1244693f, true, true, false, false},
        {"external feedback and clears", 3.0f, -1.0f, true, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::AudioDelay<20, 2> got(kRate);
        nd4::reference::AudioDelay<20, 2> want(kRate);
        // Four different seeds, so swapped channels, or feedback taken from the signal input,
        // would change the sound and be counted.
        NoiseBuffer signals[2] = {NoiseBuffer(3), NoiseBuffer(4)};
        NoiseBuffer feedback[2] = {NoiseBuffer(5), NoiseBuffer(6)};
        for (std::size_t k = 0; k < 2; ++k)
        {
            got.inSignal[k].SetSource(&signals[k].buffer);
            want.inSignal[k].SetSource(&signals[k].buffer);
            // Without a source on these inputs the delay is left to its internal feedback; the
            // feedback noise is still generated but not read.
            if (c.externalFeedback)
            {
                got.inFeedbackSignal[k].SetSource(&feedback[k].buffer);
                want.inFeedbackSignal[k].SetSource(&feedback[k].buffer);
            }
        }
        std::size_t differences = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            const float wave = std::sin(0.003f * static_cast<float>(b));
            const auto set = [&](auto& dsp) {
                // Moves between -4.5 and -3.5 in small steps, one per block, so the delay length
                // keeps changing while the line holds sound.
                dsp.inDelayTime.value = c.timeMoves ? -4.0f + 0.5f * wave : -4.0f;
                // Moves from 4 to 8 in each case, including the one named steady, where the delay
                // time and filters stand still.
                dsp.inFeedbackAmount.value = 6.0f + 2.0f * wave;
                dsp.inLowPassCutoff.value = c.lowPass;
                dsp.inHighPassCutoff.value = c.highPass;
                dsp.inFeedbackCompensation.value = c.compensate ? 10.0f : 0.0f;
                // High for a single block, 499, 999 and so on up to 2999, and low in between, so
                // each clear is a fresh rising edge and comes after the line has had time to fill.
                dsp.inClearSwitch.value = c.clears && b % 500 == 499 ? 10.0f : 0.0f;
            };
            set(got);
            set(want);
            // The signals and feedback of both channels must be ready before the first Process
            // call, because both delays read these same buffers.
            for (std::size_t k = 0; k < 2; ++k)
            {
                signals[k].Next(5.0f);
                feedback[k].Next(5.0f);
            }
            got.Process(kFrames);
            want.Process(kFrames);
            for (std::size_t k = 0; k < 2; ++k)
            {
                differences += Differences(got.outDelayedSignal[k], want.outDelayedSignal[k]);
            }
        }
        EXPECT_EQ(differences, 0u);
    }
}
