// The output reverb runs its four lines in vector lanes; it must give, sample for sample, what the scalar loop gave
// (kept as reference_standard_reverb), through control moves, size changes, rate changes, resets and odd blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "duredod4/modules/standard_reverb.h"
#include "modules/effect_kernels/kernel_compare.h"
#include "modules/effect_kernels/reference_standard_reverb.h"

using KernelTest::Differences;
using KernelTest::SignalBuffer;

// Feeds both reverbs the same source buffers, settings, rates and resets in the same order, then
// counts differing output samples. Since the loops recirculate, the two stay in step only if their
// whole history agrees.
TEST(ReverbLanes, SoundsExactlyAsTheScalarLoop)
{
    struct Case
    {
        const char* name;
        SignalBuffer::Kind kind;
        float level;
        bool controlsMove;
        bool blocksVary;
        float rates[3]; ///< the rate for each third of the run
    };
    // In the last case, at 40 Hz, the longest line at the largest scale is 0.09834467 x 40 x 2 =
    // 7.9, so at most 7 frames. Longer blocks then read back samples they wrote themselves.
    const Case cases[] = {
        {"silence, resting controls", SignalBuffer::kSilence, 0.0f, false, false, {44100.0f, 44100.0f, 44100.0f}},
        {"drum hits, resting controls", SignalBuffer::kBursts, 5.0f, false, false, {44100.0f, 44100.0f, 44100.0f}},
        {"noise, moving controls", SignalBuffer::kNoise, 5.0f, true, false, {44100.0f, 44100.0f, 44100.0f}},
        {"drum hits, odd blocks", SignalBuffer::kBursts, 8.0f, true, true, {48000.0f, 48000.0f, 48000.0f}},
        {"rate changes", SignalBuffer::kBursts, 5.0f, true, true, {44100.0f, 22050.0f, 96000.0f}},
        {"tiny rate: lines shorter than a block", SignalBuffer::kNoise, 5.0f, true, true, {40.0f, 300.0f, 8000.0f}},
    };
    constexpr std::size_t kBlocks = 6000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::StandardReverb got(c.rates[0]);
        nd4::reference::StandardReverb want(c.rates[0]);
        SignalBuffer left(1, c.kind, c.level);
        SignalBuffer right(2, c.kind, c.level);
        got.inAudioLeft.SetSource(&left.buffer);
        want.inAudioLeft.SetSource(&left.buffer);
        got.inAudioRight.SetSource(&right.buffer);
        want.inAudioRight.SetSource(&right.buffer);
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> blockLength(0, nd4::kAudioBufferSize);
        // Reaches past both ends of the size steps: -2 gives 0.4 x -2 = -0.8, held at the first
        // scale, and 12 gives 4.8, held at the last.
        std::uniform_real_distribution<float> knob(-2.0f, 12.0f);
        std::size_t differences = 0;
        std::size_t frames = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            // Integer division picks the third: blocks 0 to 1999 give 0, 2000 to 3999 give 1, and
            // 4000 to 5999 give 2.
            const float rate = c.rates[b * 3 / kBlocks];
            got.SetSampleRate(rate);
            want.SetSampleRate(rate);
            // Block 3017 lies between the rate changes at 2000 and 4000 and is no multiple of 700,
            // so the reset does not coincide with another jump.
            if (b == kBlocks / 2 + 17)
            {
                got.Reset();
                want.Reset();
            }
            const float wave = std::sin(0.002f * static_cast<float>(b));
            const bool jump = c.controlsMove && b % 700 == 0;
            // Drawn here, outside the lambda, so that both reverbs get the same number. A draw
            // inside it would advance the generator between the two calls.
            const float size = jump ? knob(random) : 3.3333333f;
            const float decay = jump ? knob(random) : 3.8968291f;
            const auto set = [&](auto& dsp) {
                dsp.inMix.value = c.controlsMove ? 5.0f + 6.0f * wave : 5.0f;
                // With moving controls, size and decay keep their last jump for 700 blocks. New
                // lengths restart the loop filters, so changing them each block would leave little
                // of the steady path tested.
                if (!c.controlsMove || jump)
                {
                    dsp.inSize.value = size;
                    dsp.inDecay.value = decay;
                }
                // Sweeps 0 to 12. At 12 and scale 2 the all-pass gain would be -0.754 x 1.414 =
                // -1.07, so the limit of -0.99 is exercised too.
                dsp.inDiffusion.value = c.controlsMove ? 6.0f + 6.0f * wave : 6.290323f;
                dsp.inHighFreqDecayRatio.value = c.controlsMove ? 3.0f - 3.0f * wave : 3.0103f;
                dsp.inLowFreqCutoff.value = c.controlsMove ? -2.0f + wave : -2.3875036f;
            };
            set(got);
            set(want);
            const std::size_t n = c.blocksVary ? blockLength(random) : 22;
            // Both inputs are refilled before either reverb runs, as the two read the same
            // buffers.
            left.Next(n);
            right.Next(n);
            got.Process(n);
            want.Process(n);
            differences += Differences(got.outAudioLeft.samples, want.outAudioLeft.samples, n);
            differences += Differences(got.outAudioRight.samples, want.outAudioRight.samples, n);
            frames += n;
        }
        EXPECT_EQ(differences, 0u) << "of " << 2 * frames;
        EXPECT_EQ(got.BufferLength(), want.BufferLength());
    }
}
