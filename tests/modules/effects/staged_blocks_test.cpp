// The delays and the output limiter run most blocks in stages over the whole block instead of frame by frame;
// sample for sample they must give exactly what the frame-by-frame code gave (kept as reference_*), over lines that
// wrap, times at and near the block length, clears, resets, rate changes, limiting, switching and inputs wired from
// the module's own outputs.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "duredod4/modules/audio_delay.h"
#include "duredod4/modules/output_level_limiter.h"
#include "duredod4/modules/standard_delay.h"
#include "modules/effects/reference_audio_delay.h"
#include "modules/effects/reference_output_level_limiter.h"
#include "modules/effects/reference_standard_delay.h"
#include "support/sample_differences.h"

namespace
{

// Block numbers drive the schedules of the tests below. 4000 leaves room for a rate change or
// reset at block 2000 and for at least one full turn of each switching period on both sides of it.
constexpr std::size_t kBlocks = 4000;

/** A producer's buffer refilled with noise of `level` each block. */
struct NoiseBuffer
{
    // Its address goes to both modules through SetSource, so old and new code read the very same
    // samples. The object must therefore stay where it is while they run.
    nd4::OutputBuffer buffer;
    std::mt19937 random;

    // A fixed seed makes the noise repeat from run to run. Different seeds for left and right keep
    // a swapped or shared channel from going unnoticed.
    explicit NoiseBuffer(unsigned seed) : random(seed) {}

    void Next(float level, std::size_t frames)
    {
        // The range is rebuilt for each block because the level may change, while the generator
        // carries on, so successive blocks hold different noise.
        std::uniform_real_distribution<float> noise(-level, level);
        for (std::size_t i = 0; i < frames; ++i)
        {
            buffer.samples[i] = noise(random);
        }
        // Set with each refill, so that no leading samples of the fresh noise are still declared
        // silent.
        buffer.silentPrefix = 0;
    }
};

/** Samples of `got` that differ from `want` in any bit (NaN equals NaN). */
std::size_t Differences(const nd4::OutputBuffer& got, const nd4::OutputBuffer& want, std::size_t frames)
{
    // Comparing bits is stricter than ==: +0 and -0 count as different, though == calls them
    // equal. Only NaN is let through as equal to NaN.
    return kx4::testing::SampleDifferences(got.samples, want.samples, frames);
}

} // namespace

// Runs the staged delay and its frame-by-frame reference side by side on the same noise and the
// same controls, and counts the samples that differ. Each case aims at one situation where working
// in stages could change the order of reads and writes.
TEST(StagedBlocks, OutputChainDelaySoundsExactlyAsBefore)
{
    struct Case
    {
        const char* name;
        float rate;
        float maxDelay; ///< seconds; 0 keeps the default
        float time;     ///< "inDelay" exponent, steady unless `timeMoves`
        bool timeMoves;
        float feedback;
        bool legacyPan;
        bool panMoves;
        bool selfWired; ///< the right input reads the left output
        bool clears;
    };
    // If the exponent is read as a power of two in seconds, -10.9 is about 23 frames at 44.1 kHz,
    // next to a block of 22. The later drop by 0.7 makes it about 14, less than a block. In the
    // same way 3.3 is nearly 10 s against lines of 0.01 s, and -30 is far less than one frame.
    const Case cases[] = {
        {"steady, default lines", 44100.0f, 0.0f, -3.0f, false, 6.0f, false, false, false, false},
        {"steady, short lines that wrap", 44100.0f, 0.05f, -5.0f, false, -9.0f, false, true, false, true},
        {"time of one block, then shorter", 44100.0f, 0.05f, -10.9f, false, 7.0f, true, false, false, false},
        {"a time longer than the lines", 44100.0f, 0.01f, 3.3f, false, 8.0f, false, false, false, false},
        {"a time of no frames", 48000.0f, 0.05f, -30.0f, false, 5.0f, false, false, false, false},
        {"lines shorter than a block", 44100.0f, 0.0001f, -12.0f, false, 8.0f, false, false, false, false},
        {"moving time and pan, legacy law", 96000.0f, 0.2f, -4.0f, true, 9.0f, true, true, false, false},
        {"input wired from the output", 44100.0f, 0.05f, -5.0f, false, 6.0f, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::StandardDelay got(c.rate);
        nd4::reference::StandardDelay want(c.rate);
        if (c.maxDelay > 0.0f)
        {
            // Both sides take the line length before the first block. A maximum of 0 skips the
            // call, so that the default length is tested as well.
            got.SetMaxDelay(c.maxDelay);
            want.SetMaxDelay(c.maxDelay);
        }
        got.Message(nd4::StandardDelay::kSetPanLegacyModeKey, c.legacyPan ? 1.0 : 0.0, nullptr);
        want.Message(nd4::StandardDelay::kSetPanLegacyModeKey, c.legacyPan ? 1.0 : 0.0, nullptr);
        NoiseBuffer left(1);
        NoiseBuffer right(2);
        got.inAudioLeft.SetSource(&left.buffer);
        want.inAudioLeft.SetSource(&left.buffer);
        // Each module listens to its own output, never to the other's, or an error in one would
        // leak into the reference. Here the right input reads a buffer that the same Process call
        // is writing, so the order of the stages inside a block can become audible.
        got.inAudioRight.SetSource(c.selfWired ? &got.outAudioLeft : &right.buffer);
        want.inAudioRight.SetSource(c.selfWired ? &want.outAudioLeft : &right.buffer);

        std::size_t differences = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            // A rate change half-way re-sizes the lines and changes the block length.
            const float rate = b < kBlocks / 2 ? c.rate : 2.0f * c.rate;
            // Truncated to whole frames: 22 at 44.1 kHz, 24 at 48 kHz and 48 at 96 kHz, then 44,
            // 48 and 96 once the rate has doubled.
            const std::size_t frames = static_cast<std::size_t>(0.0005f * rate);
            if (b == kBlocks / 2)
            {
                // Done before the controls are set and the block is processed, so the first block
                // of the new length already runs at the new rate.
                got.SetSampleRate(rate);
                want.SetSampleRate(rate);
            }
            const float wave = std::sin(0.002f * static_cast<float>(b));
            // A generic lambda, because the two modules are unrelated types. Setting both through
            // one body means their controls cannot drift apart.
            const auto set = [&](auto& dsp) {
                // A steady time still steps down once, at block 1000, so each steady case also
                // covers a jump to a delay about 0.62 times as long (2^-0.7).
                dsp.inDelay.value = c.timeMoves ? c.time + 0.3f * wave : (b < kBlocks / 4 ? c.time : c.time - 0.7f);
                dsp.inFeedback.value = c.feedback;
                dsp.inCutoff.value = b % 1000 < 500 ? 4.0f : 6.5f; // the second above 0.45 of 44.1 kHz: bypassed
                dsp.inPan.value = c.panMoves ? 5.0f * wave : -2.0f;
                dsp.inDry.value = b % 700 < 350 ? 10.0f : 3.0f;
                dsp.inWet.value = 5.0f + 3.0f * wave;
                // Fires at blocks 899, 1799, 2699 and 3599, two on each side of the rate change.
                if (c.clears && b % 900 == 899)
                {
                    dsp.RequestClearLines();
                }
            };
            set(got);
            set(want);
            // Both buffers are refilled before either module runs, since got and want must see the
            // same block.
            left.Next(5.0f, frames);
            right.Next(5.0f, frames);
            got.Process(frames);
            want.Process(frames);
            // Summed over the whole run, so a mismatch gives one failure per case with its size
            // instead of thousands of lines.
            differences += Differences(got.outAudioLeft, want.outAudioLeft, frames);
            differences += Differences(got.outAudioRight, want.outAudioRight, frames);
        }
        EXPECT_EQ(differences, 0u);
    }
}

// Compares the two-channel delay with its reference in the same way, adding cross-wired feedback,
// held clears, a reset and input loud enough to reach the limiter on the writes.
TEST(StagedBlocks, StereoDelaySoundsExactlyAsBeforeWhereLinesWrapAndOutputsFeedInputs)
{
    struct Case
    {
        const char* name;
        float rate; ///< low rates give short lines that wrap many times
        float time;
        bool timeMoves;
        bool pingPong; ///< each channel's feedback input reads the other channel's output
        bool selfInput; ///< the right input reads the left output
    };
    const Case cases[] = {
        {"wrapping, steady", 2000.0f, -1.0f, false, false, false},
        {"wrapping, moving", 2000.0f, -1.0f, true, false, false},
        {"longest time", 2000.0f, 6.0f, false, false, false},
        {"ping-pong feedback", 44100.0f, -4.0f, true, true, false},
        {"output into the other input", 44100.0f, -4.0f, false, false, true},
        {"shortest time", 44100.0f, -12.0f, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::AudioDelay<20, 2> got(c.rate);
        nd4::reference::AudioDelay<20, 2> want(c.rate);
        NoiseBuffer signals[2] = {NoiseBuffer(3), NoiseBuffer(4)};
        got.inSignal[0].SetSource(&signals[0].buffer);
        want.inSignal[0].SetSource(&signals[0].buffer);
        got.inSignal[1].SetSource(c.selfInput ? &got.outDelayedSignal[0] : &signals[1].buffer);
        want.inSignal[1].SetSource(c.selfInput ? &want.outDelayedSignal[0] : &signals[1].buffer);
        if (c.pingPong)
        {
            // Each channel feeds on the other's output buffer. What it finds there depends on how
            // far the other channel has come within the block, so a stage moved across channels
            // would change the sound.
            got.inFeedbackSignal[0].SetSource(&got.outDelayedSignal[1]);
            got.inFeedbackSignal[1].SetSource(&got.outDelayedSignal[0]);
            want.inFeedbackSignal[0].SetSource(&want.outDelayedSignal[1]);
            want.inFeedbackSignal[1].SetSource(&want.outDelayedSignal[0]);
        }
        // Kept at 22 for each rate, so at 2000 Hz a block covers 11 ms instead of half a
        // millisecond.
        const std::size_t frames = 22;
        std::size_t differences = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            const float wave = std::sin(0.003f * static_cast<float>(b));
            const auto set = [&](auto& dsp) {
                dsp.inDelayTime.value = c.timeMoves ? c.time + 0.5f * wave : c.time;
                dsp.inFeedbackAmount.value = 7.0f + 3.0f * wave;
                // Cutoffs count octaves from 261.63 Hz: 3 is about 2093 Hz and 6.5 about 23.7 kHz,
                // while -1 and -5 below are about 131 and 8.2 Hz. Each stage thus alternates
                // between filtering and its bypass end. The periods of 1000 and 800 blocks bring
                // up all four combinations.
                dsp.inLowPassCutoff.value = b % 1000 < 500 ? 3.0f : 6.5f;
                dsp.inHighPassCutoff.value = b % 800 < 400 ? -1.0f : -5.0f;
                // Held for a single block, at 1499 and 2999, once before and once after the reset.
                dsp.inClearSwitch.value = b % 1500 == 1499 ? 10.0f : 0.0f;
            };
            set(got);
            set(want);
            // Loud now and then, so that the writes' limiter bends.
            const float level = b % 300 < 20 ? 45.0f : 5.0f;
            signals[0].Next(level, frames);
            signals[1].Next(level, frames);
            if (b == kBlocks / 2)
            {
                // The reset comes after controls and input are in place, so the block processed
                // next starts from a reset state with live input.
                got.Reset();
                want.Reset();
            }
            got.Process(frames);
            want.Process(frames);
            for (std::size_t k = 0; k < 2; ++k)
            {
                differences += Differences(got.outDelayedSignal[k], want.outDelayedSignal[k], frames);
            }
        }
        EXPECT_EQ(differences, 0u);
    }
}

// Compares the limiter with its reference on both outputs and on both LEDs, through changing
// levels, block lengths and settings.
TEST(StagedBlocks, OutputLimiterSoundsExactlyAsBefore)
{
    struct Case
    {
        const char* name;
        float threshold;
        bool attackMoves; ///< attack and release change now and then
        bool switching;   ///< "inActive" toggles now and then
        bool selfWired;   ///< the second input reads the first output
        bool oddValues;   ///< NaN, spikes and negative zeros in the input
    };
    const Case cases[] = {
        {"quiet and loud passages", 0.0f, false, false, false, false},
        {"low threshold, moving times, switching", -2.0f, true, true, false, false},
        {"input wired from the output", -1.0f, false, false, true, false},
        {"NaN, spikes and negative zeros", 0.0f, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::OutputLevelLimiter<2> got(44100.0f);
        nd4::reference::OutputLevelLimiter<2> want(44100.0f);
        NoiseBuffer left(7);
        NoiseBuffer right(8);
        got.inAudio[0].SetSource(&left.buffer);
        want.inAudio[0].SetSource(&left.buffer);
        got.inAudio[1].SetSource(c.selfWired ? &got.outAudio[0] : &right.buffer);
        want.inAudio[1].SetSource(c.selfWired ? &want.outAudio[0] : &right.buffer);
        std::size_t differences = 0;
        // Counted apart from the audio, so a failure tells whether the sound or only an LED went
        // wrong.
        std::size_t ledDifferences = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            // Blocks of 1 to 23 frames: every remainder of the four-frame steps.
            const std::size_t frames = 1 + b % 23;
            const auto set = [&](auto& dsp) {
                dsp.inThreshold.value = c.threshold;
                // Switched cases start inactive and stay so for the first 100 of each 300 blocks,
                // so the limiter is turned on and off in mid-signal.
                dsp.inActive.value = c.switching && b % 300 < 100 ? 0.0f : 10.0f;
                // As powers of two the usual attack and release are 0.0002 and 0.4; the moved ones
                // are about 0.002 and 0.125.
                dsp.inAttack.value = c.attackMoves && b % 500 < 250 ? -9.0f : -12.287712f;
                dsp.inRelease.value = c.attackMoves && b % 700 < 350 ? -3.0f : -1.321928f;
            };
            set(got);
            set(want);
            // Each 400 blocks run 150 at 5, 150 at 40 and 100 at 900. The right channel gets half
            // of that, so the two do not peak alike.
            const float level = b % 400 < 150 ? 5.0f : (b % 400 < 300 ? 40.0f : 900.0f);
            left.Next(level, frames);
            right.Next(0.5f * level, frames);
            if (c.oddValues && b % 10 == 0)
            {
                // Written after Next, which would overwrite them. Both indices stay in range even
                // for a block of one frame, where they are 0. The negative zero matters because
                // only a comparison of bits can see its sign lost.
                left.buffer.samples[frames - 1] = b % 20 == 0 ? 2000.0f : -0.0f;
                right.buffer.samples[frames / 2] = NAN;
            }
            got.Process(frames);
            want.Process(frames);
            for (std::size_t k = 0; k < 2; ++k)
            {
                differences += Differences(got.outAudio[k], want.outAudio[k], frames);
            }
            // Compared with !=, so an LED that turned NaN would count as a difference even if the
            // reference did the same.
            ledDifferences += got.outLimiterActiveLed.value != want.outLimiterActiveLed.value ? 1 : 0;
            ledDifferences += got.outOverLed.value != want.outOverLed.value ? 1 : 0;
        }
        EXPECT_EQ(differences, 0u);
        EXPECT_EQ(ledDifferences, 0u);
    }
}
