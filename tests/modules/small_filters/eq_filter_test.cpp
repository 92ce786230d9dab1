// The equalizer band measured at its outputs: transparency at 0 dB, each type's response against its analog
// prototype, the limits, the gain ramp, FM and the channel handling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "duredod4/modules/eq_filter.h"
#include "modules/small_filters/small_filters_rig.h"

using namespace SmallFiltersTest;

namespace
{

constexpr float kRate = 48000.0f;
// Gain is exponential, one volt doubling the amplitude: 2^4.982892 is 31.62, which is 10^(30/20).
constexpr float kPlus30dB = 4.982892f;
using Eq = nd4::EqFilter<2>;

/** An equalizer with both audio inputs and the FM input fed from test buffers. */
struct EqRig
{
    Eq dsp;
    Source left;
    Source right;
    Source fm;

    explicit EqRig(float rate = kRate) : dsp(rate)
    {
        dsp.inAudio[0].SetSource(&left.buffer);
        dsp.inAudio[1].SetSource(&right.buffer);
        dsp.inFM.SetSource(&fm.buffer);
        // Only matters once a test disconnects the second input; with both inputs connected each
        // channel has its own signal.
        dsp.SetCopyMonoToSecondChannel(true);
    }

    // Only the cutoff is given in hertz. Q and gain are exponents of two, so 2 V means a Q of 4 or
    // a gain of 4. The values reach the filter at its next processed block.
    void Set(int type, float cutoffHz, float qVolts, float gainVolts)
    {
        dsp.inFilterType.value = static_cast<float>(type);
        dsp.inCutoff.value = VoltsFor(cutoffHz);
        dsp.inQ.value = qVolts;
        dsp.inGain.value = gainVolts;
    }
};

/** Magnitude of the analog prototype of a type at a digital frequency. */
double Expected(int type, double cutoffHz, double q, double gainVolts, double hz)
{
    const double a = std::sqrt(std::exp2(gainVolts));
    const double root = std::sqrt(a);
    const double k = 1.0 / q;
    double w = Warped(hz, cutoffHz, kRate);
    // Shifting the shelves by sqrt(A), in opposite directions, puts the halfway point in decibels
    // on the cutoff itself. For a gain of 4 the response there is 2, whatever the Q.
    if (type == Eq::lowShelf)
    {
        w *= root; // the section runs at the cutoff divided by sqrt(A)
    }
    else if (type == Eq::highShelf)
    {
        w /= root;
    }
    const std::complex<double> s(0.0, w);
    if (type == Eq::peaking)
    {
        // At w = 1 the terms s * s + 1 cancel and leave a * k over k / a, which is A squared.
        return std::abs((s * s + a * k * s + 1.0) / (s * s + k / a * s + 1.0));
    }
    const std::complex<double> d = s * s + k * s + 1.0;
    if (type == Eq::lowShelf)
    {
        return std::abs((a * a + a * k * s + s * s) / d);
    }
    return std::abs((a * a * s * s + a * k * s + 1.0) / d);
}

// An empty range gives 0.
float Largest(std::vector<float>::const_iterator first, std::vector<float>::const_iterator last)
{
    float largest = 0.0f;
    for (; first != last; ++first)
    {
        largest = std::max(largest, std::fabs(*first));
    }
    return largest;
}

} // namespace

TEST(EqFilter, EveryTypeIsTransparentAtZeroGain)
{
    const std::size_t total = 100 * BlockLength(kRate);
    // Serves as both input and expected output, so it must depend on nothing but channel and
    // frame. The product is reduced modulo 1009 before scaling, which keeps the sine's argument
    // small, and the 7 * c term gives the two channels different signals, so a swap would show.
    const auto noise = [](std::size_t c, std::size_t i) {
        return std::sin(0.61f * static_cast<float>((i + 7 * c) * (i + 3) % 1009));
    };
    for (int type : {Eq::lowShelf, Eq::highShelf, Eq::peaking})
    {
        for (float cutoffVolts : {-4.0f, 1.0f, 6.0f})
        {
            // These are Q values of 0.1, 0.71 and 50.
            for (float qVolts : {-3.321928f, -0.5f, 5.643856f})
            {
                SCOPED_TRACE(testing::Message()
                             << "type " << type << ", cutoff " << cutoffVolts << " V, Q " << qVolts << " V");
                EqRig eq;
                // The 0 Hz is a placeholder: the next line replaces it with a cutoff in volts
                // before a block is processed.
                eq.Set(type, 0.0f, qVolts, 0.0f);
                eq.dsp.inCutoff.value = cutoffVolts;
                const auto out =
                    Render(eq.dsp, {&eq.left, &eq.right}, {&eq.dsp.outAudio[0], &eq.dsp.outAudio[1]}, total, noise);
                for (std::size_t c = 0; c < 2; ++c)
                {
                    for (std::size_t i = 0; i < total; ++i)
                    {
                        // With A = 1 numerator and denominator are equal, so each frame must come
                        // out as it went in, without even a frame of delay. ASSERT stops at the
                        // first bad frame instead of reporting thousands.
                        ASSERT_NEAR(out[c][i], noise(c, i), 1e-4f) << "channel " << c << ", frame " << i;
                    }
                }
            }
        }
    }
}

TEST(EqFilter, EachTypeFollowsItsPrototype)
{
    constexpr double kCutoff = 1000.0;
    for (int type : {Eq::lowShelf, Eq::highShelf, Eq::peaking})
    {
        // One boost and one cut: -2 V is a gain of 1/4, so A is 1/2 and the peak reaches 0.25 at
        // the cutoff while both shelves pass 0.5 there.
        for (float gainVolts : {kPlus30dB, -2.0f})
        {
            for (float qVolts : {-0.5f, 2.0f})
            {
                for (double hz : {60.0, 500.0, 1000.0, 2000.0, 16000.0})
                {
                    SCOPED_TRACE(testing::Message() << "type " << type << ", gain " << gainVolts << " V, Q " << qVolts
                                                    << " V, " << hz << " Hz");
                    EqRig eq;
                    eq.Set(type, static_cast<float>(kCutoff), qVolts, gainVolts);
                    // Quiet enough that a resonant +30 dB stays inside the output clamp.
                    const double measured = SineGains(eq.dsp, {&eq.left}, {&eq.dsp.outAudio[0]}, hz, 0.5, 0.25f)[0];
                    const double expected = Expected(type, kCutoff, std::exp2(qVolts), gainVolts, hz);
                    // The tolerance is relative, so a deep cut is held as tightly as a boost:
                    // 0.00025 at a gain of 0.25.
                    EXPECT_NEAR(measured, expected, 1e-3 * expected);
                }
            }
        }
    }
}

TEST(EqFilter, ThirtyDecibelsReachTheBandAndOnlyTheBand)
{
    struct Case
    {
        int type;
        double hz;
        double gain;
        double tolerance;
    };
    const double g = std::exp2(kPlus30dB); // 31.6
    // Each type is measured where its full gain applies and again far from there, where the gain
    // must return to 1. Tolerances are fractions of the expected gain, so 0.01 allows about 0.3 at
    // 31.6.
    const Case cases[] = {
        {Eq::peaking, 1000.0, g, 1e-3},     {Eq::peaking, 20.0, 1.0, 0.02},   {Eq::lowShelf, 20.0, g, 0.01},
        {Eq::lowShelf, 20000.0, 1.0, 0.01}, {Eq::highShelf, 20.0, 1.0, 0.01}, {Eq::highShelf, 20000.0, g, 0.02},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.hz << " Hz");
        EqRig eq;
        eq.Set(c.type, 1000.0f, -0.5f, kPlus30dB);
        const double measured = SineGains(eq.dsp, {&eq.left}, {&eq.dsp.outAudio[0]}, c.hz, 1.0)[0];
        EXPECT_NEAR(measured, c.gain, c.tolerance * c.gain);
    }
}

TEST(EqFilter, TypeRoundsHalvesAwayFromZero)
{
    struct Case
    {
        float value;
        int expected;
    };
    // 0.5 tells the rounding rules apart: away from zero gives 1, the high shelf, whereas rounding
    // to even would give 0, the low shelf. Values beyond either end clamp to the nearest type, and
    // NaN must still select a valid one, the peak.
    for (const Case& c : {Case{0.5f, Eq::highShelf}, Case{-1.0f, Eq::lowShelf}, Case{5.0f, Eq::peaking},
                          Case{1.49f, Eq::highShelf}, Case{std::numeric_limits<float>::quiet_NaN(), Eq::peaking}})
    {
        SCOPED_TRACE(c.value);
        Eq dsp(kRate);
        dsp.inFilterType.value = c.value;
        dsp.Process(BlockLength(kRate));
        EXPECT_EQ(dsp.outFilterTypeLowShelfLed.value, c.expected == Eq::lowShelf ? 10.0f : 0.0f);
        EXPECT_EQ(dsp.outFilterTypeHighShelfLed.value, c.expected == Eq::highShelf ? 10.0f : 0.0f);
        EXPECT_EQ(dsp.outFilterTypePeakingLed.value, c.expected == Eq::peaking ? 10.0f : 0.0f);
    }
}

TEST(EqFilter, CutoffStaysWithinTheTopOfTheRangeAndBelowHalfTheRate)
{
    struct Case
    {
        float rate;
        float volts;
        float expectedHz;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Two limits apply and the lower wins: 22000 Hz, or 0.499 of the sample rate. At 44100 Hz the
    // latter is 22005.9, so 22000 holds; at 32000 Hz it is 15968. Infinite volts end at a limit,
    // and NaN gives a finite cutoff instead of spreading into the filter.
    for (const Case& c :
         {Case{44100.0f, 6.5f, 22000.0f}, Case{32000.0f, 6.5f, 15968.0f}, Case{22050.0f, inf, 11002.95f},
          Case{48000.0f, -inf, 0.0f}, Case{48000.0f, std::numeric_limits<float>::quiet_NaN(), 523.25116f}})
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz rate, " << c.volts << " V");
        Eq dsp(c.rate);
        dsp.inCutoff.value = c.volts;
        dsp.Process(BlockLength(c.rate));
        EXPECT_NEAR(dsp.CutoffHz(), c.expectedHz, 0.01f);
    }
}

TEST(EqFilter, GainChangeRampsTheShelfGainAcrossOneBlock)
{
    const std::size_t n = BlockLength(kRate);
    Eq dsp(kRate);
    // Settles the filter at unity first, so that the ramp below has a known starting point.
    dsp.Process(n);
    EXPECT_EQ(dsp.ShelfGain(), 1.0f);

    dsp.inGain.value = kPlus30dB;
    dsp.Process(n);
    const float a = std::sqrt(std::exp2(kPlus30dB)); // 5.62
    // A block's first sample still uses the old gain, so its last one is (n - 1) / n of the way.
    // With n = 4 that would be 1 + 0.75 * 4.62 = 4.47; the target is reached in the next block.
    const float last = static_cast<float>(n - 1) / static_cast<float>(n);
    EXPECT_NEAR(dsp.ShelfGain(), 1.0f + last * (a - 1.0f), 1e-5f);
    // The root has a linear ramp of its own and is not the root of the ramped gain: with n = 4 it
    // would be 2.03, not sqrt(4.47) = 2.11.
    EXPECT_NEAR(dsp.ShelfGainRoot(), 1.0f + last * (std::sqrt(a) - 1.0f), 1e-5f);

    dsp.Process(n);
    EXPECT_NEAR(dsp.ShelfGain(), a, 1e-5f);
    EXPECT_NEAR(dsp.ShelfGainRoot(), std::sqrt(a), 1e-5f);
}

TEST(EqFilter, FullPositiveFmDoublesTheCutoff)
{
    EqRig eq;
    eq.Set(Eq::peaking, 1000.0f, -0.5f, kPlus30dB);
    eq.fm.Fill(5.0f);
    // Measured at 2000 Hz, an octave above the set cutoff, where the full gain appears only if the
    // FM has moved the peak there; unmoved, the response would be roughly 5.
    EXPECT_NEAR(SineGains(eq.dsp, {&eq.left}, {&eq.dsp.outAudio[0]}, 2000.0)[0], std::exp2(kPlus30dB), 0.03);
}

TEST(EqFilter, OneConnectedInputFeedsBothOutputsAndSilentChannelsStillDecay)
{
    const std::size_t n = BlockLength(kRate);
    const auto tone = [](std::size_t, std::size_t i) { return 10.0f * Sine(1000.0, kRate, i); };
    EqRig eq;
    eq.dsp.inAudio[1].ResetSource();
    eq.Set(Eq::peaking, 1000.0f, 2.0f, 2.0f);
    const auto mono = Render(eq.dsp, {&eq.left}, {&eq.dsp.outAudio[0], &eq.dsp.outAudio[1]}, 100 * n, tone);
    // Exact equality is intended: both channels run the same arithmetic on the same samples.
    EXPECT_EQ(mono[0], mono[1]);

    // With nothing connected both channels run on silence: the ringing dies away rather than stopping.
    eq.dsp.inAudio[0].ResetSource();
    const auto tail = Render(eq.dsp, {}, {&eq.dsp.outAudio[0]}, 40 * n, tone);
    // The tail is judged against its own first block, which must be audible, so an output cut off
    // at once fails just as one that keeps ringing does.
    const float first = Largest(tail[0].begin(), tail[0].begin() + n);
    EXPECT_GT(first, 0.1f);
    EXPECT_LT(Largest(tail[0].end() - n, tail[0].end()), 0.01f * first);
}

TEST(EqFilter, TypeChangeClearsTheState)
{
    const std::size_t n = BlockLength(kRate);
    // The run without a change is the control: it shows that the state left by the tone rings
    // above 0.1 on silent input, so the near-zero output after a change can only come from
    // clearing it.
    for (bool change : {false, true})
    {
        SCOPED_TRACE(change);
        EqRig eq;
        eq.Set(Eq::peaking, 1000.0f, 2.0f, 2.0f);
        Render(eq.dsp, {&eq.left, &eq.right}, {}, 100 * n,
               [](std::size_t, std::size_t i) { return 10.0f * Sine(1000.0, kRate, i); });
        if (change)
        {
            eq.dsp.inFilterType.value = Eq::lowShelf;
        }
        const auto after =
            Render(eq.dsp, {&eq.left}, {&eq.dsp.outAudio[0]}, n, [](std::size_t, std::size_t) { return 0.0f; });
        const float largest = Largest(after[0].begin(), after[0].end());
        if (change)
        {
            EXPECT_LT(largest, 1e-20f);
        }
        else
        {
            EXPECT_GT(largest, 0.1f);
        }
    }
}
