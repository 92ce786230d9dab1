// The five micro filters measured at their outputs: responses per slope against the analog prototype, the
// cutoff, Q and slope limits, channel handling, FM, clipping and the output trim.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "duredod4/modules/micro_filter.h"
#include "modules/small_filters/small_filters_rig.h"

using namespace SmallFiltersTest;
using nd4::MicroResponse;

namespace
{

// Each test builds a filter, sets its controls, runs whole blocks and compares the outcome with a
// closed form, a limit or a second filter. For the frequency responses, Expected() evaluates the
// analog prototype at a warped frequency, while Measured() builds a new Micro and takes the steady
// gain of a sine through it. The other tests look at rendered samples, getters or LED values.
// Controls and FM have to be set before the block that is to see them.
constexpr float kRate = 48000.0f;

/** A micro filter with both audio inputs and the FM input fed from test buffers. */
template <MicroResponse R>
struct Micro
{
    nd4::MicroFilter<2, R> dsp;
    Source left;
    Source right;
    Source fm;

    // The filter reads these buffers by address, and the tests refill them without connecting
    // again, so a Micro must stay where it was built. With connectRight false the second input
    // stays open, as the mono copy requires.
    explicit Micro(float rate = kRate, bool connectRight = true) : dsp(rate)
    {
        dsp.inAudio[0].SetSource(&left.buffer);
        if (connectRight)
        {
            dsp.inAudio[1].SetSource(&right.buffer);
        }
        dsp.inFM.SetSource(&fm.buffer);
        dsp.SetCopyMonoToSecondChannel(true);
    }

    // Q is given as its base-2 logarithm: -0.5 V is Q 0.707 and 2 V is Q 4. The slope is a switch
    // position: 0 is one pole, 1 is one second-order section and 2 is two of them in series.
    void Set(float cutoffHz, float qVolts, float slope)
    {
        dsp.inCutoff.value = VoltsFor(cutoffHz);
        dsp.inQ.value = qVolts;
        dsp.inSlope.value = slope;
    }

    // Only the left input gets the sine. The FM buffer is not touched, so a level put there with
    // Fill() holds for the whole measurement.
    double Gain(double hz) { return SineGains(dsp, {&left}, {&dsp.outAudio[0]}, hz)[0]; }
};

/** Magnitude of the analog prototype at the warped frequency w (1 is the cutoff). */
double Expected(MicroResponse response, int slope, double q, double w)
{
    const std::complex<double> s(0.0, w);
    if (slope == 0)
    {
        const std::complex<double> low = 1.0 / (1.0 + s);
        // Responses other than low-pass and high-pass count as gain 1, which fits a one-pole
        // all-pass. Band-pass and notch are not asked for at slope 0; their loop below starts at
        // 1.
        return std::abs(response == MicroResponse::lowPass ? low : response == MicroResponse::highPass ? s * low : 1.0);
    }
    // At slope 2 each section gets the square root of Q, so that the pair together has Q at the
    // cutoff: Q 4 gives two sections of Q 2 with k = 0.5, and the low-pass gain at w = 1 is 2 x 2
    // = 4.
    const double k = 1.0 / (slope == 2 ? std::sqrt(q) : q);
    const std::complex<double> d = s * s + k * s + 1.0;
    std::complex<double> h;
    switch (response)
    {
    case MicroResponse::lowPass:
        h = 1.0 / d;
        break;
    case MicroResponse::highPass:
        h = s * s / d;
        break;
    case MicroResponse::bandPass:
        h = s / d;
        break;
    case MicroResponse::notch:
        h = (s * s + 1.0) / d;
        break;
    case MicroResponse::allPass:
        // For s = jw the numerator is the complex conjugate of the denominator, so the magnitude
        // is 1 at every w.
        h = (s * s - k * s + 1.0) / d;
        break;
    }
    return std::abs(slope == 2 ? h * h : h);
}

template <MicroResponse R>
double Measured(float slope, float qVolts, double cutoffHz, double hz)
{
    Micro<R> micro;
    micro.Set(static_cast<float>(cutoffHz), qVolts, slope);
    return micro.Gain(hz);
}

double Measured(MicroResponse response, int slope, float qVolts, double cutoffHz, double hz)
{
    const float s = static_cast<float>(slope);
    switch (response)
    {
    case MicroResponse::lowPass:
        return Measured<MicroResponse::lowPass>(s, qVolts, cutoffHz, hz);
    case MicroResponse::highPass:
        return Measured<MicroResponse::highPass>(s, qVolts, cutoffHz, hz);
    case MicroResponse::bandPass:
        return Measured<MicroResponse::bandPass>(s, qVolts, cutoffHz, hz);
    case MicroResponse::notch:
        return Measured<MicroResponse::notch>(s, qVolts, cutoffHz, hz);
    case MicroResponse::allPass:
        return Measured<MicroResponse::allPass>(s, qVolts, cutoffHz, hz);
    }
    return 0.0;
}

} // namespace

TEST(MicroFilter, EveryResponseAndSlopeMatchesItsPrototypeAtTheCutoffAndAnOctaveAway)
{
    constexpr double kCutoff = 1000.0;
    const MicroResponse responses[] = {MicroResponse::lowPass, MicroResponse::highPass, MicroResponse::bandPass,
                                       MicroResponse::notch, MicroResponse::allPass};
    for (MicroResponse response : responses)
    {
        const bool onePole = response != MicroResponse::bandPass && response != MicroResponse::notch;
        for (int slope = onePole ? 0 : 1; slope <= 2; ++slope)
        {
            for (float qVolts : {-0.5f, 2.0f})
            {
                for (double hz : {500.0, 1000.0, 2000.0})
                {
                    SCOPED_TRACE(testing::Message() << "response " << static_cast<int>(response) << ", slope " << slope
                                                    << ", Q " << std::exp2(qVolts) << ", " << hz << " Hz");
                    // The digital filter bends the frequency axis, so the prototype is read at
                    // 0.4995 for 500 Hz and at 2.0086 for 2000 Hz, while the cutoff stays at 1.
                    const double expected = Expected(response, slope, std::exp2(qVolts), Warped(hz, kCutoff, kRate));
                    const double measured = Measured(response, slope, qVolts, kCutoff, hz);
                    if (response == MicroResponse::allPass)
                    {
                        EXPECT_NEAR(measured, 1.0, 1e-4);
                    }
                    else
                    {
                        // The tolerance is relative down to an expected gain of 0.1 and then stays
                        // at 1e-4. The notch needs this floor, as its expected gain at the cutoff
                        // is 0.
                        EXPECT_NEAR(measured, expected, 1e-3 * std::max(expected, 0.1));
                    }
                }
            }
        }
    }
}

TEST(MicroFilter, CutoffStaysBelowTheRateAndTheTopOfTheRange)
{
    struct Case
    {
        float rate;
        float volts;
        float expectedHz;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 7 V asks for 261.62558 x 2^7, about 33488 Hz, and the lower of 0.49 x rate and 22000 Hz
    // wins: 0.49 x 44100 = 21609, but 0.49 x 96000 = 47040 is above 22000. The low end stops at
    // 0.01 Hz, and NaN gives the frequency of 1 V.
    const Case cases[] = {
        {44100.0f, 7.0f, 21609.0f}, {96000.0f, 7.0f, 22000.0f},
        {22050.0f, 7.0f, 10804.5f}, {48000.0f, 0.0f, 261.62558f},
        {48000.0f, -40.0f, 0.01f},  {48000.0f, inf, 22000.0f},
        {48000.0f, -inf, 0.01f},    {48000.0f, std::numeric_limits<float>::quiet_NaN(), 523.25116f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz rate, " << c.volts << " V");
        nd4::MicroFilter<2, MicroResponse::lowPass> dsp(c.rate);
        dsp.inCutoff.value = c.volts;
        dsp.Process(BlockLength(c.rate));
        EXPECT_NEAR(dsp.CutoffHz(), c.expectedHz, c.expectedHz * 1e-5f);
        EXPECT_TRUE(std::isfinite(dsp.IntegratorGain()));
    }
}

TEST(MicroFilter, QIsLimitedAndSplitBetweenTheTwoSectionsOfTheSteepSlope)
{
    struct Case
    {
        float slope;
        float qVolts;
        float expectedDamping;
    };
    // The expected damping is 1/Q at slope 1 and 1/sqrt(Q) at slope 2. NaN gives the same Q as 0
    // V.
    const Case cases[] = {
        {2.0f, 0.0f, 1.0f},      // Q 1: two sections of Q 1
        {2.0f, 6.643856f, 0.1f}, // Q 100: two sections of Q 10
        {1.0f, 10.0f, 0.01f},    // Q 1024 is held at 100
        {1.0f, -20.0f, 100.0f},  // and a tiny Q at 0.01
        {1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << ", Q " << c.qVolts << " V");
        nd4::MicroFilter<2, MicroResponse::lowPass> dsp(kRate);
        dsp.inSlope.value = c.slope;
        dsp.inQ.value = c.qVolts;
        dsp.Process(BlockLength(kRate));
        EXPECT_NEAR(dsp.Damping(), c.expectedDamping, c.expectedDamping * 1e-5f);
    }
}

TEST(MicroFilter, SlopeRoundsHalvesAwayFromZeroWithinEachMembersPositions)
{
    struct Case
    {
        bool bandPass;
        float value;
        int expected;
    };
    // Low-pass positions run from 0 to 2, band-pass positions from 1 to 2. 0.5 has to become 1,
    // where rounding halves to even would give 0. Values outside the range go to its nearest end,
    // and NaN goes to position 1.
    const Case cases[] = {
        {false, 0.5f, 1}, {false, -3.0f, 0}, {false, 7.0f, 2}, {false, 1.49f, 1},
        {true, -3.0f, 1}, {true, 0.5f, 1},   {true, 7.0f, 2},  {false, std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.bandPass ? "band-pass " : "low-pass ") << c.value);
        float leds[3];
        if (c.bandPass)
        {
            nd4::MicroFilter<2, MicroResponse::bandPass> dsp(kRate);
            dsp.inSlope.value = c.value;
            dsp.Process(BlockLength(kRate));
            leds[0] = dsp.outSlope6Led.value, leds[1] = dsp.outSlope12Led.value, leds[2] = dsp.outSlope24Led.value;
        }
        else
        {
            nd4::MicroFilter<2, MicroResponse::lowPass> dsp(kRate);
            dsp.inSlope.value = c.value;
            dsp.Process(BlockLength(kRate));
            leds[0] = dsp.outSlope6Led.value, leds[1] = dsp.outSlope12Led.value, leds[2] = dsp.outSlope24Led.value;
        }
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(leds[i], i == c.expected ? 10.0f : 0.0f) << "LED " << i;
        }
    }
}

TEST(MicroFilter, OneConnectedInputFeedsBothOutputsOnlyFromTheFirstChannel)
{
    const std::size_t n = BlockLength(kRate);
    const auto noise = [](std::size_t, std::size_t i) { return std::sin(0.37f * static_cast<float>(i * i % 1013)); };
    {
        Micro<MicroResponse::lowPass> firstOnly(kRate, false);
        const auto out = Render(firstOnly.dsp, {&firstOnly.left},
                                {&firstOnly.dsp.outAudio[0], &firstOnly.dsp.outAudio[1]}, 20 * n, noise);
        EXPECT_EQ(out[0], out[1]);
        // Equality alone would also hold for two silent outputs.
        EXPECT_GT(*std::max_element(out[0].begin(), out[0].end()), 0.1f);
    }
    {
        Micro<MicroResponse::lowPass> secondOnly(kRate, false);
        // Now only the second input is connected. Copying is still switched on but goes from the
        // first channel to the second alone, so the first output must be exactly zero and marked
        // silent over its full buffer.
        secondOnly.dsp.inAudio[0].ResetSource();
        secondOnly.dsp.inAudio[1].SetSource(&secondOnly.right.buffer);
        const auto out = Render(secondOnly.dsp, {&secondOnly.right},
                                {&secondOnly.dsp.outAudio[0], &secondOnly.dsp.outAudio[1]}, 20 * n, noise);
        EXPECT_EQ(*std::max_element(out[0].begin(), out[0].end()), 0.0f);
        EXPECT_EQ(*std::min_element(out[0].begin(), out[0].end()), 0.0f);
        EXPECT_EQ(secondOnly.dsp.outAudio[0].silentPrefix, nd4::kAudioBufferSize);
        EXPECT_GT(*std::max_element(out[1].begin(), out[1].end()), 0.1f);
    }
}

TEST(MicroFilter, ReconnectedChannelStartsFromRest)
{
    const std::size_t n = BlockLength(kRate);
    const auto dc = [](std::size_t, std::size_t) { return 3.0f; };
    Micro<MicroResponse::lowPass> used;
    used.Set(100.0f, 2.0f, 2.0f);
    // No outputs are collected: these blocks run only to charge the integrators, whose contents
    // would show up in the comparison below if they survived.
    Render(used.dsp, {&used.left, &used.right}, {}, 50 * n, dc);
    used.dsp.inAudio[0].ResetSource();
    // The filter has to run a block with the input open to notice the gap; otherwise nothing would
    // happen between disconnecting and reconnecting.
    used.dsp.Process(n);
    used.dsp.inAudio[0].SetSource(&used.left.buffer);

    Micro<MicroResponse::lowPass> fresh;
    fresh.Set(100.0f, 2.0f, 2.0f);
    const auto reconnected = Render(used.dsp, {&used.left}, {&used.dsp.outAudio[0]}, n, dc);
    const auto first = Render(fresh.dsp, {&fresh.left}, {&fresh.dsp.outAudio[0]}, n, dc);
    EXPECT_EQ(reconnected[0], first[0]);
    EXPECT_GT(reconnected[0].back(), 0.0f);
}

TEST(MicroFilter, LinearFmMovesTheCutoff)
{
    // Full positive depth doubles 1 kHz: the response at 2 kHz is the one at the cutoff.
    Micro<MicroResponse::lowPass> doubled;
    // Q 0.707 gives a gain of sqrt(0.5) at the cutoff, wherever that lies, so finding this gain at
    // a frequency locates the modulated cutoff.
    doubled.Set(1000.0f, -0.5f, 1.0f);
    doubled.fm.Fill(5.0f);
    EXPECT_NEAR(doubled.Gain(2000.0), std::sqrt(0.5), 1e-3);

    // Above 11 kHz it reaches 22 kHz.
    Micro<MicroResponse::lowPass> top;
    // Doubled, this is 30000 Hz. At 48 kHz the rate limit is 0.49 x 48000 = 23520 Hz, so the fixed
    // top of 22000 Hz applies first.
    top.Set(15000.0f, -0.5f, 1.0f);
    top.fm.Fill(5.0f);
    EXPECT_NEAR(top.Gain(22000.0), std::sqrt(0.5), 1e-3);

    // Full negative depth stops the integrators: from rest the low-pass stays silent.
    Micro<MicroResponse::lowPass> stopped;
    stopped.Set(1000.0f, -0.5f, 1.0f);
    stopped.fm.Fill(-5.0f);
    const auto out = Render(stopped.dsp, {&stopped.left}, {&stopped.dsp.outAudio[0]}, 4800,
                            [](std::size_t, std::size_t i) { return Sine(440.0, kRate, i); });
    EXPECT_LT(*std::max_element(out[0].begin(), out[0].end()), 1e-20f);
}

TEST(MicroFilter, ModulatedCutoffStopsWhereTheStaticOneDoesAtLowRates)
{
    // A swept frequency past 0.49 x rate is held there: the result is the static filter at that limit.
    struct Case
    {
        float rate;
        float cutoffHz;
    };
    // Each cutoff is below the limit by itself and above it once doubled: at 22050 Hz, 10000 <
    // 10804.5 < 20000. These limits are all below 22000 Hz, so the rate decides and not the top of
    // the range.
    for (const Case& c : {Case{22050.0f, 10000.0f}, Case{32000.0f, 11000.0f}, Case{44100.0f, 15000.0f}})
    {
        SCOPED_TRACE(c.rate);
        const std::size_t total = 200 * BlockLength(c.rate);
        const auto noise = [](std::size_t, std::size_t i) {
            return 20.0f * std::sin(0.91f * static_cast<float>(i % 997));
        };
        Micro<MicroResponse::highPass> modulated(c.rate);
        modulated.Set(c.cutoffHz, 3.0f, 2.0f);
        modulated.fm.Fill(5.0f);
        Micro<MicroResponse::highPass> limit(c.rate);
        // 30000 Hz is beyond each of the limits, so the static clamp sets this filter to 0.49 x
        // rate, as the check on CutoffHz() confirms.
        limit.Set(30000.0f, 3.0f, 2.0f);
        const auto a = Render(modulated.dsp, {&modulated.left}, {&modulated.dsp.outAudio[0]}, total, noise);
        const auto b = Render(limit.dsp, {&limit.left}, {&limit.dsp.outAudio[0]}, total, noise);
        EXPECT_NEAR(limit.dsp.CutoffHz(), 0.49f * c.rate, 0.01f);
        for (std::size_t i = 0; i < total; ++i)
        {
            ASSERT_NEAR(a[0][i], b[0][i], 1e-3f) << i;
        }
    }
}

TEST(MicroFilter, ClippedBlockLightsTheClipLedWhichThenDecays)
{
    const std::size_t n = BlockLength(kRate);
    Micro<MicroResponse::lowPass> micro;
    micro.Set(20000.0f, -0.5f, 1.0f);
    const auto loud = Render(micro.dsp, {&micro.left}, {&micro.dsp.outAudio[0]}, 10 * n,
                             [](std::size_t, std::size_t) { return 100.0f; });
    EXPECT_EQ(*std::max_element(loud[0].begin(), loud[0].end()), 50.0f);
    EXPECT_EQ(micro.dsp.outClipLed.value, 10.0f);

    Render(micro.dsp, {&micro.left}, {}, 10 * n, [](std::size_t, std::size_t) { return 1.0f; });
    // Ten quiet blocks give ten factors of 0.996, so the LED ends near 9.607 and even the first of
    // them must count as unclipped. The 20 kHz cutoff helps, as the output falls quickly from the
    // loud level.
    EXPECT_NEAR(micro.dsp.outClipLed.value, 10.0f * std::pow(0.996f, 10.0f), 1e-4f);
}

TEST(MicroFilter, OutputTrimRampsAcrossOneBlockToItsGain)
{
    const std::size_t n = BlockLength(kRate);
    const auto dc = [](std::size_t, std::size_t) { return 1.0f; };
    Micro<MicroResponse::lowPass> micro;
    micro.Set(10000.0f, -0.5f, 1.0f);
    const auto settled = Render(micro.dsp, {&micro.left}, {&micro.dsp.outAudio[0]}, 200 * n, dc);
    // The output must have settled at the DC gain of 1 first, so that later changes come from the
    // trim alone.
    ASSERT_NEAR(settled[0].back(), 1.0f, 1e-5f);

    // This is log2(10), a gain of 10.
    micro.dsp.inOutputTrim.value = 3.321928f;
    const auto ramp = Render(micro.dsp, {&micro.left}, {&micro.dsp.outAudio[0]}, n, dc);
    for (std::size_t j = 0; j < n; ++j)
    {
        // The first frame still has the old gain, and the new one is reached only in the next
        // block: with 24 frames, j = 12 gives 5.5 and the last frame 9.625.
        EXPECT_NEAR(ramp[0][j], 1.0f + 9.0f * static_cast<float>(j) / static_cast<float>(n), 1e-4f) << j;
    }
    const auto held = Render(micro.dsp, {&micro.left}, {&micro.dsp.outAudio[0]}, n, dc);
    EXPECT_NEAR(held[0].front(), 10.0f, 1e-4f);
    EXPECT_NEAR(held[0].back(), 10.0f, 1e-4f);
}

TEST(MicroFilter, AlternateBlockUpdatesOnlyTheLeds)
{
    Micro<MicroResponse::notch> micro;
    micro.dsp.inSlope.value = 0.0f; // the alternate entry takes every member's full range
    micro.dsp.outClipLed.value = 10.0f;
    // With an input present, a block that rendered audio would leave a first sample other than 0.
    micro.left.Fill(3.0f);
    micro.dsp.ProcessAlternate(BlockLength(kRate));
    EXPECT_EQ(micro.dsp.outSlope6Led.value, 10.0f);
    EXPECT_NEAR(micro.dsp.outClipLed.value, 9.96f, 1e-5f);
    EXPECT_EQ(micro.dsp.outAudio[0].samples[0], 0.0f);
}
