// The crossfader fills a block's positions at once when the knob rests and the modulation holds still; it must
// sound, sample for sample, as the frame-by-frame positions did (kept as reference_crossfader), and light the same
// LEDs, across resting and moving knobs, modulation, curves, steps and resets.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "duredod4/modules/crossfader.h"
#include "modules/effect_kernels/kernel_compare.h"
#include "modules/effect_kernels/reference_crossfader.h"

using KernelTest::Differences;
using KernelTest::SignalBuffer;

namespace
{

enum class Modulation
{
    // The modulation input is left unwired, which differs from a wired source that holds 0.
    kNone,
    kConstant,
    kAudio
};

struct Case
{
    const char* name;
    bool knobMoves;
    Modulation modulation;
    bool steps;
    // When false, the right inputs get no source, so the comparison covers mono copy, which is
    // switched on in both crossfaders.
    bool rightWired;
};

const Case kCases[] = {
    {"knob at rest", false, Modulation::kNone, false, true},
    {"knob turning", true, Modulation::kNone, false, true},
    {"held modulation", false, Modulation::kConstant, false, true},
    {"audio modulation", false, Modulation::kAudio, false, true},
    {"steps and resets", false, Modulation::kNone, true, true},
    {"left only, knob now resting now turning", true, Modulation::kNone, false, false},
};

template <std::size_t Inputs>
void Compare(const Case& c)
{
    SCOPED_TRACE(c.name);
    nd4::Crossfader<2, Inputs> got(44100.0f);
    nd4::reference::Crossfader<2, Inputs> want(44100.0f);
    got.SetMonoCopy(true);
    want.SetMonoCopy(true);
    // The inputs keep pointers to these buffers, so each one has its own heap allocation: growing
    // the vector moves the owning pointers but not the buffers.
    std::vector<std::unique_ptr<SignalBuffer>> all;
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        for (std::size_t k = 0; k < Inputs; ++k)
        {
            // The seeds are 1 to 4 on the left and 11 to 14 on the right, so no two inputs carry
            // the same noise and a swapped input or channel would show.
            all.push_back(
                std::make_unique<SignalBuffer>(static_cast<unsigned>(10 * ch + k + 1), SignalBuffer::kBursts, 5.0f));
            if (ch == 0 || c.rightWired)
            {
                got.inSignal[ch][k].SetSource(&all.back()->buffer);
                want.inSignal[ch][k].SetSource(&all.back()->buffer);
            }
        }
    }
    SignalBuffer modulation(99, SignalBuffer::kNoise, 3.0f);
    if (c.modulation != Modulation::kNone)
    {
        got.inAudioModulation.SetSource(&modulation.buffer);
        want.inAudioModulation.SetSource(&modulation.buffer);
    }
    // A fixed seed repeats the same block lengths on every run, and so the same result.
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> blockLength(0, nd4::kAudioBufferSize);
    std::size_t differences = 0;
    std::size_t ledDifferences = 0;
    for (std::size_t b = 0; b < 3000; ++b)
    {
        // Rests for a while at a new place, then turns; sometimes past the ends of the range.
        const float phase = static_cast<float>(b % 400);
        // A turning knob rests for 200 blocks, then sweeps from -1 to about 10.94 in the next 200.
        // Resting places go 0, 2.7, 5.4, 8.1, 10.8 and change every 400 blocks, so even the cases
        // without turning contain jumps.
        const float knob = c.knobMoves && phase >= 200.0f ? -1.0f + 12.0f * (phase - 200.0f) / 200.0f
                                                          : static_cast<float>((b / 400) % 5) * 2.7f;
        const auto set = [&](auto& dsp) {
            dsp.inCrossfade.value = knob;
            // The curve changes every 150 blocks, out of step with the 400-block knob cycle, so
            // changes fall on both resting and turning knobs.
            dsp.inCrossfadeCurve.value = static_cast<float>((b / 150) % 4);
            // The step trigger stays high for three blocks in every 40, so holding it is tested as
            // well as its edge. The reset is high for one block in 310, and both are high together
            // at blocks 0, 1240 and 2480.
            dsp.inStepTrig.value = c.steps && b % 40 < 3 ? 5.0f : 0.0f;
            dsp.inResetManual.value = c.steps && b % 310 == 0 ? 5.0f : 0.0f;
        };
        set(got);
        set(want);
        // Every fifth block has a random length, from empty up to a full buffer; the others have
        // 22 frames.
        const std::size_t n = b % 5 == 0 ? blockLength(random) : 22;
        for (const auto& signal : all)
        {
            signal->Next(n);
        }
        modulation.Next(n);
        // This must follow Next, which has just filled the buffer with noise. The held level is 0,
        // 0.37 or 0.74 and moves on every 100 blocks, so it is constant within a block but can
        // jump between blocks.
        if (c.modulation == Modulation::kConstant)
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                modulation.buffer.samples[i] = 0.37f * static_cast<float>(b / 100 % 3);
            }
        }
        got.Process(n);
        want.Process(n);
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            // Only the first n samples belong to this block, so anything beyond them is not
            // compared.
            differences += Differences(got.outSignal[ch].samples, want.outSignal[ch].samples, n);
        }
        for (std::size_t k = 0; k < Inputs; ++k)
        {
            ledDifferences += got.outInputLed[k].value != want.outInputLed[k].value ? 1 : 0;
        }
        for (std::size_t k = 0; k < 4; ++k)
        {
            ledDifferences += got.outCrossfadeCurveLed[k].value != want.outCrossfadeCurveLed[k].value ? 1 : 0;
        }
        ledDifferences += got.IsStepping() != want.IsStepping() ? 1 : 0;
        // Comparing the bits tells 0 from -0, which == would treat as equal.
        ledDifferences += std::bit_cast<std::uint32_t>(got.SlewedPosition(0)) !=
                                  std::bit_cast<std::uint32_t>(want.SlewedPosition(0))
                              ? 1
                              : 0;
    }
    // Differences are added up over all blocks and checked once, so a mismatch gives one total
    // instead of a failure for each sample.
    EXPECT_EQ(differences, 0u);
    EXPECT_EQ(ledDifferences, 0u);
}

} // namespace

TEST(CrossfaderBlockPath, SoundsExactlyAsFrameByFramePositions)
{
    for (const Case& c : kCases)
    {
        // The input count is a template argument, so each case is run on separate two-input and
        // four-input crossfaders, both starting from fresh state.
        Compare<2>(c);
        Compare<4>(c);
    }
}
