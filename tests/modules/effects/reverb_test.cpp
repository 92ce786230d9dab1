// The output-chain reverb: early taps, line lengths per size and rate, wet ramp, prime lookup, and a long decay at
// a low rate that must still die away.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "duredod4/blocks/prime_table.h"
#include "duredod4/modules/standard_reverb.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

constexpr std::size_t kBlock = 22;

/** A reverb on its own with the output chain's settings, wet 1, fed block by block. */
struct ReverbRun
{
    nd4::StandardReverb dsp;
    ConstantSource left;
    ConstantSource right;
    std::vector<float> outLeft;
    std::vector<float> outRight;

    // The dsp is handed the addresses of members, so a run must stay where it was built; a copy
    // would still be wired to the buffers of the first.
    explicit ReverbRun(float rate = 44100.0f) : dsp(rate)
    {
        dsp.inAudioLeft.SetSource(&left.buffer);
        dsp.inAudioRight.SetSource(&right.buffer);
        dsp.inMix.value = 10.0f;
        dsp.inDiffusion.value = 7.903226f;
        dsp.inLowFreqCutoff.value = -2.1244693f;
        dsp.inSize.value = 3.3333333f;
    }

    /** Renders `frames` frames; `source(i)` gives the left input of frame i (the right input stays 0). */
    template <typename Source>
    void Render(std::size_t frames, Source source)
    {
        // Rounds up to whole blocks, so 2400 frames become 110 blocks or 2420 frames. `source`
        // restarts at 0 on each call while the output vectors keep growing.
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            for (std::size_t i = 0; i < kBlock; ++i)
            {
                left.buffer.samples[i] = source(done + i);
            }
            left.buffer.silentPrefix = 0;
            dsp.Process(kBlock);
            outLeft.insert(outLeft.end(), dsp.outAudioLeft.samples, dsp.outAudioLeft.samples + kBlock);
            outRight.insert(outRight.end(), dsp.outAudioRight.samples, dsp.outAudioRight.samples + kBlock);
        }
    }
};

float Rms(const std::vector<float>& samples, std::size_t from, std::size_t count)
{
    // Sums in double so that small squares are not lost against a large total. The window must lie
    // inside `samples`, and `count` must not be 0.
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i)
    {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

} // namespace

TEST(OutputReverb, EarlyTapsOfALeftImpulseAndTheFirstLineArrival)
{
    ReverbRun run;
    // The right input stays silent, so whatever appears on the right has crossed over inside the
    // reverb.
    run.Render(2400, [](std::size_t i) { return i == 0 ? 1.0f : 0.0f; });
    const auto& lengths = run.dsp.GetLengths();
    EXPECT_EQ(lengths.early[0], 571);
    EXPECT_EQ(lengths.early[1], 919);
    EXPECT_EQ(run.outLeft[0], 1.0f); // the dry signal
    // Up to frame 2321 the dry impulse and the two taps are the whole output, and they stay on the
    // side they came from. ASSERT stops at the first wrong frame instead of reporting thousands.
    for (std::size_t i = 1; i < 2322; ++i)
    {
        const float expected = i == 571 ? 0.8f : (i == 919 ? 0.4f : 0.0f);
        ASSERT_EQ(run.outLeft[i], expected) << i;
        ASSERT_EQ(run.outRight[i], 0.0f) << i;
    }
    // Line 0's all-pass passes its direct part after D0 - A0 = 2579 - 257 frames.
    EXPECT_NE(run.outRight[2322], 0.0f);
    EXPECT_NE(run.outLeft[2322], 0.0f);
}

TEST(OutputReverb, WetRampsUpFromZeroAcrossOneBlock)
{
    // The same input twice: once at wet 10 throughout, once moving from 0 to 10 in the last block.
    auto input = [](std::size_t i) { return std::sin(0.05f * static_cast<float>(i)); };
    ReverbRun steady;
    ReverbRun ramped;
    ramped.dsp.inMix.value = 0.0f;
    // 3000 frames round up to 3014, past the first line arrival at 2322, so there is a tail to
    // scale when the wet level starts to move.
    steady.Render(3000, input);
    ramped.Render(3000, input);
    ramped.dsp.inMix.value = 10.0f;
    // Starts again at 3000 although 3014 frames have gone in; the small jump back does no harm
    // because both runs hear the same one.
    steady.Render(kBlock, [&](std::size_t i) { return input(3000 + i); });
    ramped.Render(kBlock, [&](std::size_t i) { return input(3000 + i); });
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        const std::size_t at = steady.outLeft.size() - kBlock + i;
        const float x = input(3000 + i);
        // The ramp starts at exactly 0 and ends at 21/22; full level comes with the next block.
        const float wet = static_cast<float>(i) / static_cast<float>(kBlock);
        // Subtracting x leaves the tail alone. The two tails match up to the wet factor only if
        // the reverb kept filling its lines while its wet level was 0.
        EXPECT_NEAR(ramped.outLeft[at] - x, (steady.outLeft[at] - x) * wet, 1e-5f) << i;
    }
}

TEST(OutputReverb, SizeSelectsOneOfFourLengthScales)
{
    struct Case
    {
        float size;
        float scale;
    };
    // The steps sit at 2.5, 5 and 7.5, and each boundary value belongs to the larger scale. Values
    // off the knob land on the nearest end, while NaN takes the smallest scale.
    const Case cases[] = {{-3.0f, 0.65f}, {0.0f, 0.65f}, {2.49f, 0.65f}, {2.5f, 1.0f},  {4.99f, 1.0f},
                          {5.0f, 1.5f},   {7.49f, 1.5f}, {7.5f, 2.0f},   {1e30f, 2.0f}, {std::nanf(""), 0.65f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        ReverbRun run;
        run.dsp.inSize.value = c.size;
        run.Render(kBlock, [](std::size_t) { return 0.0f; });
        const auto& lengths = run.dsp.GetLengths();
        // At scale 0.65 the product is 2819.05, cut to 2819, itself a prime. Keep the arithmetic
        // in float: at scale 1 it sits on the edge of 4337, and with double constants it would
        // come to 4336.99995 and be cut to 4336.
        EXPECT_EQ(lengths.line[3],
                  nd4::TryToFindFirstPrimeBelowOrEqual(static_cast<int32_t>(0.09834467f * 44100.0f * c.scale)));
        EXPECT_EQ(lengths.allPass[3], 883); // the all-passes keep their length
    }
}

TEST(OutputReverb, RateChangeRegrowsTheBuffersAndLines)
{
    struct Case
    {
        float rate;
        std::size_t buffer;
        int32_t lines[4];
    };
    const Case cases[] = {{44100.0f, 16384, {2579, 3061, 3643, 4337}},
                          {96000.0f, 32768, {5591, 6673, 7937, 9439}},
                          {192000.0f, 65536, {0, 0, 0, 0}},
                          {48000.0f, 16384, {0, 0, 0, 0}}};
    ReverbRun run;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        run.dsp.SetSampleRate(c.rate);
        run.Render(kBlock, [](std::size_t) { return 0.0f; });
        EXPECT_EQ(run.dsp.BufferLength(), c.buffer);
        for (std::size_t i = 0; i < 4 && c.lines[0] != 0; ++i)
        {
            EXPECT_EQ(run.dsp.GetLengths().line[i], c.lines[i]) << i;
        }
    }
}

TEST(OutputReverb, PrimeLookupAnswersTheLargestPrimeNotAbove)
{
    struct Case
    {
        int32_t n;
        int32_t prime;
        bool warns;
    };
    // Below 2 there is no prime to find, so the answer is 2, without a warning. The last entry of
    // the table is 199999: asking for it is quiet, and one more still gets it but prints the
    // warning.
    const Case cases[] = {{-5, 2, false},          {0, 2, false},         {1, 2, false},       {2, 2, false},
                          {3, 3, false},           {338, 337, false},     {2579, 2579, false}, {199999, 199999, false},
                          {199998, 199967, false}, {200000, 199999, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        // Google Test allows one stderr capture at a time, so it has to be closed in the same
        // pass. An ASSERT in between could return early and leave it open.
        testing::internal::CaptureStderr();
        EXPECT_EQ(nd4::TryToFindFirstPrimeBelowOrEqual(c.n), c.prime);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.empty(), !c.warns);
        if (c.warns)
        {
            EXPECT_EQ(printed, "Warning: called TryToFindFirstPrimeBelowOrEqual with a value larger than the maximum "
                               "prime in the lookup table: 200000\n");
        }
    }
}

TEST(OutputReverb, LongestDecayAtTheLowestRateStillDiesAway)
{
    // Below 44.1 kHz the damping formula turns into a filter that lifts the highs; at 22.05 kHz with the longest
    // decay and no high damping the loop would grow without bound, and only a little below that limit the highs
    // would ring for minutes. The tail must fall by more than 60 dB within 9 s instead.
    ReverbRun run(22050.0f);
    run.dsp.inDecay.value = 10.0f;             // 10.5 s
    run.dsp.inHighFreqDecayRatio.value = 0.0f; // highs decay like lows
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-25.0f, 25.0f);
    const std::size_t burst = 22050 / 2;
    run.Render(22050 * 10, [&](std::size_t i) { return i < burst ? noise(random) : 0.0f; });
    // The burst ends at 0.5 s, so the window from 1 s to 2 s holds nothing but tail; the second
    // one runs from 9 s to 10 s.
    const float early = Rms(run.outLeft, 22050, 22050);
    const float late = Rms(run.outLeft, 22050 * 9, 22050);
    EXPECT_TRUE(std::isfinite(early));
    // Without a tail that is clearly there, the ratio below would prove nothing.
    EXPECT_GT(early, 0.1f);
    EXPECT_LT(late, early * 1e-3f);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_LT(run.dsp.LineGain(i), 1.0f);
    }
}

TEST(OutputReverb, ModuleStartsDryAndDeclaresThreeKnobs)
{
    Rig rig(44100.0f);
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    Voltarium::Module& reverb = rig.Create("OutputEffectReverb");
    rig.Connect(host, "outAudioLeft", reverb, "inAudioLeft");
    rig.Connect(host, "outAudioRight", reverb, "inAudioRight");
    std::vector<std::vector<float>> input(2, std::vector<float>(rig.BlockLength() * 300));
    for (std::size_t i = 0; i < input[0].size(); ++i)
    {
        input[0][i] = std::sin(0.01f * static_cast<float>(i)) * 0.7f;
        input[1][i] = std::cos(0.013f * static_cast<float>(i)) * 0.3f;
    }
    auto& dsp = DspOf<nd4::StandardReverb>(reverb);
    // The input lasts 300 blocks, so a wet signal would have had time to come through the lines
    // and spoil the exact match below. A host level of 1 is 25 inside.
    const std::vector<float> right = rig.Run(input, dsp.outAudioRight);
    const std::size_t last = input[1].size() - rig.BlockLength();
    for (std::size_t i = 0; i < rig.BlockLength(); ++i)
    {
        ASSERT_EQ(right[last + i], input[1][last + i] * 25.0f);
    }
    EXPECT_EQ(dsp.GetLengths().line[0], 2579); // size 3.33: scale 1

    for (const char* knob : {"inDecay", "inHighFreqDecayRatio", "inMix"})
    {
        const Voltarium::VarInputDesc* desc = reverb.GetVarInputDesc(knob);
        ASSERT_NE(desc, nullptr) << knob;
        EXPECT_EQ(desc->minimum, 0.0f);
        EXPECT_EQ(desc->maximum, 10.0f);
    }
    EXPECT_EQ(reverb.GetCVInputs().At("inMix").displayName, "Wet");
    EXPECT_EQ(reverb.GetVarInputDesc("inSize"), nullptr);
    const auto special = Voltarium::ModuleFactory::GetInstance().GetTypeNamesForCategory("_SPECIAL_");
    for (const char* type : {"OutputEffectReverb", "OutputEffectDelay", "InternalEffectDryWet"})
    {
        EXPECT_NE(std::find(special.begin(), special.end(), type), special.end()) << type;
    }
}
