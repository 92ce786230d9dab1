// The compact oscillator on its own: start-up samples, pitch, shapes, Sub FM and the reset input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "duredod4/modules/compact_oscillator.h"
#include "modules/oscillators/signal_analysis.h"

using namespace OscillatorsTest;

namespace
{

// The pitch played with every pitch input at zero, in hertz. It stays a double for expected
// frequencies, while the tests that work out a per-sample increment start from the float
// 261.62558f instead.
constexpr double kMiddleC = 261.62558;

// Designated initialisers in the case tables must follow the declaration order here, so moving a
// field breaks them. Coarse and pitch volts add up and each volt doubles the frequency, 5 V of
// fine is one semitone, and hertz is added linearly after that.
struct Settings
{
    float coarse = 0.0f;
    float pitch = 0.0f;
    float fine = 0.0f;
    float hertz = 0.0f;
    float shape = 0.0f;
    float subFM = 0.0f;
};

// Each listed input is written even when a setting is left out, so an omitted setting means zero
// here and not the port default of the module.
std::unique_ptr<nd4::CompactOscillator> Make(float rate, const Settings& s = {})
{
    auto dsp = std::make_unique<nd4::CompactOscillator>(rate);
    dsp->inFrequency.value = s.coarse;
    dsp->inModularPitch.value = s.pitch;
    dsp->inFrequencyFine.value = s.fine;
    dsp->inFrequencyHertz.value = s.hertz;
    dsp->inWaveshape.value = s.shape;
    dsp->inSubFM.value = s.subFM;
    return dsp;
}

/** Saw resets: runs of falling samples (a band-limited reset spreads over two samples). */
int CountResets(const std::vector<float>& x)
{
    int count = 0;
    bool falling = false;
    for (std::size_t i = 1; i < x.size(); ++i)
    {
        // Only a reset falls by more than 1 V, since the saw otherwise rises. The flag merges
        // neighbouring falls: 4, 1, -4, -3 gives steps of -3, -5 and +1, which count as one reset.
        const bool fall = x[i] - x[i - 1] < -1.0f;
        count += fall && !falling ? 1 : 0;
        falling = fall;
    }
    return count;
}

} // namespace

TEST(CompactOscillator, DefaultsStartWithTwoZerosThenARisingSawFromMinusFiveVolts)
{
    for (float rate : kRates)
    {
        SCOPED_TRACE(rate);
        auto dsp = Make(rate);
        const std::vector<float> out = Render(*dsp, dsp->outAudio, 12);
        const double inc = static_cast<double>(261.62558f) / rate;
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(out[1], 0.0f);
        for (std::size_t k = 2; k < out.size(); ++k)
        {
            // The phase at sample k is k - 1 increments because the output lags by two samples and
            // the first real one has already advanced once. At 44.1 kHz the increment is
            // 0.0059326, so sample 2 should be 5 x (0.0118651 - 1) = -4.9407 V.
            EXPECT_NEAR(out[k], 5.0 * (2.0 * static_cast<double>(k - 1) * inc - 1.0), 2e-5) << k;
        }
    }
}

TEST(CompactOscillator, FrequencyFollowsPitchInputsCountedFromSawResetsOverOneSecond)
{
    struct Case
    {
        Settings settings;
        double hz;
    };
    // Volts are octaves: 2 + 2 V is four doublings, hence x16. In the row with two negative
    // settings, -5 V coarse gives 261.62558 / 32 = 8.176 Hz and the hertz input then takes off 5,
    // leaving 3.176 Hz.
    const Case cases[] = {
        {{}, kMiddleC},
        {{.coarse = 1.0f}, kMiddleC * 2.0},
        {{.pitch = -1.0f}, kMiddleC / 2.0},
        {{.coarse = 2.0f, .pitch = 2.0f}, kMiddleC * 16.0},
        {{.pitch = -4.0f}, kMiddleC / 16.0},
        {{.fine = 5.0f}, kMiddleC * std::exp2(5.0 / 60.0)}, // one semitone
        {{.hertz = 5.0f}, kMiddleC + 5.0},
        {{.coarse = -5.0f, .hertz = -5.0f}, 8.1757989 - 5.0},
        {{.coarse = 5.0f, .pitch = 5.0f}, 13000.0}, // 267,904.6 Hz asked, 13 kHz played
    };
    for (float rate : kRates)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, expecting " << c.hz);
            auto dsp = Make(rate, c.settings);
            // The two extra samples make up for the two dropped below, so the window holds exactly
            // one second and the number of resets reads directly as hertz.
            const std::vector<float> out = Render(*dsp, dsp->outAudio, static_cast<std::size_t>(rate) + 2);
            const std::vector<float> second(out.begin() + 2, out.end()); // one second after the line delay
            // A cycle cut off at either end of the window can add or lose one reset, hence the
            // tolerance of 1. The crossing measurement below is far finer, about 0.026 Hz at
            // middle C.
            EXPECT_NEAR(CountResets(second), c.hz, 1.0);
            if (c.hz < 5000.0) // enough samples per cycle for interpolated crossings
            {
                EXPECT_NEAR(MeasuredFrequency(second, rate), c.hz, c.hz * 1e-4);
            }
        }
    }
}

TEST(CompactOscillator, AFrequencyBelowTheFloorHoldsStillAndNeverRunsBackwards)
{
    // The volts add to -10 octaves, 261.62558 / 1024 = 0.255 Hz, and the hertz input takes 5 off,
    // so the requested frequency is negative.
    auto dsp = Make(44100.0f, {.coarse = -5.0f, .pitch = -5.0f, .hertz = -5.0f});
    const std::vector<float> out = Render(*dsp, dsp->outAudio, 44100);
    // The comparison starts at 3 because the step from the delayed zeros down to about -5 V at
    // sample 2 is a legitimate fall.
    for (std::size_t i = 3; i < out.size(); ++i)
    {
        ASSERT_GE(out[i], out[i - 1]) << i;
    }
    // The saw covers 10 V per cycle, so this tolerance allows a drift of only 1e-5 of a cycle over
    // the whole second.
    EXPECT_NEAR(out.back(), -5.0f, 1e-4f);
}

TEST(CompactOscillator, ShapeMixesAPulseHighForTheLastFractionWIntoTheSaw)
{
    // At 16 Hz every sample's phase is known from its index (two samples of line delay); samples next to an edge
    // carry band-limiting corrections and are skipped.
    struct Case
    {
        float shape;
        double foldedShape;
    };
    // Shape folds back and forth between 0 and 10 V: 12 V is 2 V past the top and acts as 8 V, -3
    // V mirrors to 3 V, and 27 V acts as 7 V.
    const Case cases[] = {{0.0f, 0.0}, {5.0f, 0.5}, {10.0f, 1.0}, {12.0f, 0.8}, {-3.0f, 0.3}, {27.0f, 0.7}};
    const float rate = 48000.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        auto dsp = Make(rate, {.pitch = -4.0f, .shape = c.shape});
        // The frequency is 261.62558 / 16 = 16.35 Hz, about 2935 samples per cycle, so 9000
        // samples cover three full cycles and a little more.
        const std::vector<float> out = Render(*dsp, dsp->outAudio, 9000);
        const double inc = static_cast<double>(std::exp2(-4.0f) * 261.62558f) / rate;
        const double s = c.foldedShape;
        // The width grows from 0.05 at shape 0 to 0.5 at shape 1. The frequency-dependent minimum,
        // 16.35 / 22050 = 0.00074, stays below that in all of these cases.
        const double width = std::max(std::min(16.35 / 22050.0, 0.5), 0.45 * s + 0.05);
        const double sawWeight = ((1 - s) * (1 - s) + (1 - s)) / 2;
        for (std::size_t k = 2; k < out.size(); ++k)
        {
            const double phase = std::fmod(static_cast<double>(k - 1) * inc, 1.0);
            // Both discontinuities get a margin of two samples on each side: the wrap at phase 0
            // and the pulse's rise at 1 - width.
            if (phase < 2 * inc || phase > 1 - 2 * inc || std::fabs(phase - (1 - width)) < 2 * inc)
            {
                continue;
            }
            const double pulse = phase < 1 - width ? -1.0 : 1.0;
            const double saw = 2 * phase - 1;
            // With s = 0.5 the width is 0.275 and the saw weight 0.375. At phase 0.5 the pulse is
            // still -1 and the saw 0, so the expected output is 5 x (-1 + 0.375) = -3.125 V.
            ASSERT_NEAR(out[k], 5 * (pulse + sawWeight * (saw - pulse)), 1e-3) << k;
        }
    }
}

TEST(CompactOscillator, SubFMSwingsTheIncrementAroundItsMeanWithoutChangingThePitch)
{
    // The saw's slope per sample is 10 x the instantaneous increment, here in units of inc. Depth 1 at half rate
    // ("Sub FM" 5) swings it between 0 and 2; two depths of 0.5 (10) stay within that range and never reach both
    // ends at once.
    struct Case
    {
        float subFM;
        double lowest;
        double highest;
        double tolerance;
    };
    const Case cases[] = {{0.0f, 1.0, 1.0, 0.01}, {5.0f, 0.0, 2.0, 0.01}, {10.0f, 0.0, 2.0, 0.06}};
    const float rate = 44100.0f;
    const double inc = static_cast<double>(261.62558f) / rate;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subFM);
        auto dsp = Make(rate, {.subFM = c.subFM});
        const std::vector<float> out = Render(*dsp, dsp->outAudio, 44102);
        double lowest = 1e9;
        double highest = -1e9;
        // Starting at 5 keeps the oldest difference, between samples 3 and 4, clear of the jump
        // from the delayed zeros to -5 V. The upper limit leaves room for the sample after k.
        for (std::size_t k = 5; k + 1 < out.size(); ++k)
        {
            const double slope = (out[k] - out[k - 1]) / (10.0 * inc);
            const double before = (out[k - 1] - out[k - 2]) / (10.0 * inc);
            const double after = (out[k + 1] - out[k]) / (10.0 * inc);
            if (slope < -0.5 || before < -0.5 || after < -0.5 || out[k] > 4.9f || out[k] < -4.9f)
            {
                continue; // at or next to a reset
            }
            lowest = std::min(lowest, slope);
            highest = std::max(highest, slope);
        }
        // These two bounds are tight for each depth, so the increment may neither go negative nor
        // exceed twice its mean. The two checks after them ask that the extremes are nearly
        // reached, more loosely for 10, where the highest slope may lie between 1.94 and 2.01.
        EXPECT_GE(lowest, c.lowest - 0.01);
        EXPECT_LE(highest, c.highest + 0.01);
        EXPECT_NEAR(lowest, c.lowest, c.tolerance);
        EXPECT_NEAR(highest, c.highest, c.tolerance);
        const std::vector<float> second(out.begin() + 2, out.end());
        EXPECT_NEAR(CountResets(second), 261.6, 2.0);
    }
}

TEST(CompactOscillator, ARisingResetRestartsThePhasesAtTheStartOfThatBlockOnly)
{
    // Reset values per block; a restart makes the block (after its first two, still delayed, samples) equal a
    // fresh oscillator's first block.
    const std::vector<float> resets = {0, 0, 0, 5, 5, 5, 1, 2.0f, 2.0f, 0, 3};
    // Only a rise to 2 V or more restarts: 0 to 5, 1 to 2.0 and 0 to 3 do, while holding 5 V,
    // holding 2 V or falling does not.
    const std::vector<bool> restarts = {false, false, false, true, false, false, false, true, false, false, true};
    for (float rate : kRates)
    {
        SCOPED_TRACE(rate);
        const std::size_t block = BlockLength(rate);
        // Sub FM is on so that the modulation has to restart along with the saw for a block to
        // match.
        auto fresh = Make(rate, {.subFM = 3.0f});
        fresh->Process(block);
        const std::vector<float> first(fresh->outAudio.samples, fresh->outAudio.samples + block);

        auto dsp = Make(rate, {.subFM = 3.0f});
        dsp->Process(block); // the first block is a restart of its own
        std::vector<float> previous(dsp->outAudio.samples, dsp->outAudio.samples + block);
        for (std::size_t b = 0; b < resets.size(); ++b)
        {
            dsp->inReset.value = resets[b];
            dsp->Process(block);
            const std::vector<float> out(dsp->outAudio.samples, dsp->outAudio.samples + block);
            bool matchesFresh = true;
            for (std::size_t i = 2; i < block; ++i)
            {
                matchesFresh = matchesFresh && std::fabs(out[i] - first[i]) < 1e-5f;
            }
            // The comparison works both ways: a block without a restart must differ from the fresh
            // one, so restarting in every block would fail too.
            EXPECT_EQ(matchesFresh, restarts[b]) << "block " << b;
        }
    }
}

TEST(CompactOscillator, NonFiniteOrHugeControlsNeitherHangNorPoisonTheOscillator)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto dsp = Make(44100.0f);
    // One oscillator takes all the bad values in turn, so damage left in its state by one value
    // would show up in the next rounds or in the recovery below.
    for (float bad : {1e30f, -1e30f, inf, -inf, nan})
    {
        dsp->inWaveshape.value = bad;
        dsp->inSubFM.value = bad;
        dsp->inFrequency.value = bad;
        const std::vector<float> out = Render(*dsp, dsp->outAudio, 220);
        for (float v : out)
        {
            ASSERT_TRUE(std::isfinite(v)) << bad;
        }
    }
    dsp->inWaveshape.value = 0.0f;
    dsp->inSubFM.value = 0.0f;
    dsp->inFrequency.value = 0.0f;
    // The same instance, not a fresh one, must return to middle C once its controls are sensible.
    // The first 100 samples are left out of the measurement so that the change-over does not
    // disturb it.
    const std::vector<float> out = Render(*dsp, dsp->outAudio, 44100);
    EXPECT_NEAR(MeasuredFrequency(std::vector<float>(out.begin() + 100, out.end()), 44100.0f), kMiddleC, 0.05);
}
