// The ladder filter's responses measured from its outputs: the stages and the slope blend at and above the cutoff,
// resonance up to self-oscillation, the cutoff and feedback limits, FM, drive and output gain, the clip LED.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "duredod4/modules/ladder_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;
/** 0.01 inside the filter: the clipper after the first stage stays linear. */
constexpr float kQuiet = 0.15f;
constexpr float kCutoffVolts = 2.0f;

std::vector<const nd4::OutputBuffer*> AllOutputs(const nd4::LadderFilter& f)
{
    return {&f.outFilter6, &f.outFilter12, &f.outFilter18, &f.outFilter24, &f.outAudio};
}

} // namespace

TEST(LadderFilter, EachStageFallsThreeDecibelsAtTheCutoffAndSevenAnOctaveAbove)
{
    const double fc = VoltsToHz(kCutoffVolts);
    // One pole at its cutoff: 1 / sqrt 2; an octave above: 1 / sqrt 5.
    const double poleAtCutoff = Decibels(std::sqrt(0.5));
    const double poleAtOctave = Decibels(std::sqrt(0.2));
    for (float slope : {0.0f, 10.0f})
    {
        for (double multiple : {1.0, 2.0})
        {
            SCOPED_TRACE(testing::Message() << "slope " << slope << " at " << multiple << " x cutoff");
            nd4::LadderFilter f(kRate);
            f.inCutoff.value = kCutoffVolts;
            f.inSlope.value = slope;
            const std::vector<double> gains = SineGains(f, f.inAudio, AllOutputs(f), fc * multiple, kQuiet);
            const double pole = multiple == 1.0 ? poleAtCutoff : poleAtOctave;
            for (int stage = 1; stage <= 4; ++stage)
            {
                EXPECT_NEAR(Decibels(gains[stage - 1]), stage * pole, 0.1 * stage) << stage * 6 << " dB/oct";
            }
            // The main output follows the first stage at slope 0 and the fourth at slope 10.
            EXPECT_NEAR(Decibels(gains[4]), Decibels(gains[slope == 0.0f ? 0 : 3]), 0.01);
        }
    }
}

TEST(LadderFilter, SlopeBlendsNeighbouringStagesAndFoldsBackOutsideItsRange)
{
    const double fc = VoltsToHz(kCutoffVolts);
    // 5 is halfway between the 12 and 18 dB/oct stages; the others fold back onto 5 (period 20, mirrored at 0).
    for (float slope : {5.0f, -5.0f, 15.0f, 25.0f, -35.0f, 2e6f + 5.0f})
    {
        SCOPED_TRACE(slope);
        nd4::LadderFilter f(kRate);
        f.inCutoff.value = kCutoffVolts;
        f.inSlope.value = slope;
        SineGains(f, f.inAudio, {}, fc, kQuiet, 0.05);
        for (std::size_t i = 0; i < BlockLength(kRate); ++i)
        {
            EXPECT_NEAR(f.outAudio.samples[i], 0.5f * (f.outFilter12.samples[i] + f.outFilter18.samples[i]), 1e-5f);
        }
    }
}

TEST(LadderFilter, NonFiniteSlopeAndCutoffNeverReachTheOutput)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float value : {inf, -inf, nan, 1e30f, -1e30f})
    {
        SCOPED_TRACE(value);
        for (int control = 0; control < 6; ++control)
        {
            nd4::LadderFilter f(kRate);
            nd4::InputVar* controls[] = {&f.inCutoff, &f.inEmphasis, &f.inDrive,
                                         &f.inSlope,  &f.inFMAmount, &f.inOutputGain};
            controls[control]->value = value;
            Source fm(1.0f);
            f.inFM.SetSource(&fm.buffer);
            const std::vector<double> gains = SineGains(f, f.inAudio, AllOutputs(f), 440.0, 10.0f, 0.05);
            for (double gain : gains)
            {
                EXPECT_TRUE(std::isfinite(gain)) << "control " << control;
            }
        }
    }
}

TEST(LadderFilter, ResonancePeaksAtTheCutoffAsTheLinearLadderPredicts)
{
    const double fc = VoltsToHz(kCutoffVolts);
    // Four poles at their cutoff turn the phase by 180 degrees: gain 0.25 / (1 - k / 4), k = 0.4 x emphasis.
    for (float emphasis : {0.0f, 5.0f, 7.5f, 9.0f})
    {
        SCOPED_TRACE(emphasis);
        nd4::LadderFilter f(kRate);
        f.inCutoff.value = kCutoffVolts;
        f.inEmphasis.value = emphasis;
        const double gain = SineGains(f, f.inAudio, {&f.outFilter24}, fc, kQuiet, 1.0)[0];
        const double expected = 0.25 / (1.0 - 0.1 * emphasis);
        EXPECT_NEAR(gain, expected, 0.01 * expected);
    }
}

TEST(LadderFilter, FullResonanceOscillatesNearTheCutoffWithoutInputAtEveryRate)
{
    const double fc = VoltsToHz(kCutoffVolts);
    double first = 0.0;
    for (float rate : {22050.0f, 44100.0f, 96000.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        nd4::LadderFilter f(rate);
        f.inCutoff.value = kCutoffVolts;
        f.inEmphasis.value = 10.75f;
        const std::vector<float> out = Collect(f, f.outFilter24, static_cast<std::size_t>(2.0f / 0.0005f));
        const double hz = OscillationHz(out, rate);
        // The clipper in the loop pulls the pitch a little below the cutoff.
        EXPECT_GT(hz, 0.85 * fc);
        EXPECT_LT(hz, 1.0 * fc);
        first = first == 0.0 ? hz : first;
        EXPECT_NEAR(hz, first, 0.01 * first);
        const double peak = SettledPeak(out);
        EXPECT_GT(peak, 5.0);
        EXPECT_LT(peak, 15.0);
    }
}

TEST(LadderFilter, FeedbackIsHeldLowerAboveTenKilohertz)
{
    // At 10 kHz and above the feedback stops at 4.01, so 10.025 (4.01) and the knob's top (4.3) sound alike;
    // below 2.5 kHz they do not.
    const auto peak = [](float cutoff, float emphasis) {
        nd4::LadderFilter f(kRate);
        f.inCutoff.value = cutoff;
        f.inEmphasis.value = emphasis;
        return SettledPeak(Collect(f, f.outFilter24, 2000));
    };
    EXPECT_NEAR(peak(5.5f, 10.75f), peak(5.5f, 10.025f), 0.02 * peak(5.5f, 10.025f));
    EXPECT_GT(peak(2.0f, 10.75f), 1.2 * peak(2.0f, 10.025f));
}

TEST(LadderFilter, CutoffIsHeldBetweenATenthOfAHertzAndTwentyKilohertz)
{
    struct Case
    {
        float held;
        float beyond;
        double probeHz;
    };
    const Case cases[] = {
        {6.256f, 9.0f, 15000.0}, {6.256f, std::numeric_limits<float>::infinity(), 15000.0}, {-11.353f, -16.0f, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.beyond);
        nd4::LadderFilter held(kRate);
        nd4::LadderFilter beyond(kRate);
        held.inCutoff.value = c.held;
        beyond.inCutoff.value = c.beyond;
        const double a = SineGains(held, held.inAudio, {&held.outFilter24}, c.probeHz, kQuiet, 0.2)[0];
        const double b = SineGains(beyond, beyond.inAudio, {&beyond.outFilter24}, c.probeHz, kQuiet, 0.2)[0];
        EXPECT_NEAR(a, b, 0.002 * a + 1e-6);
    }
}

TEST(LadderFilter, FMMovesTheCutoffByItsDepth)
{
    struct Case
    {
        float cutoff;
        float amount;
        float fm;
        double octaves; // how far the cutoff moves
    };
    const Case cases[] = {
        {0.0f, 10.0f, 1.0f, 1.0},  // full depth up to middle C
        {0.0f, 5.0f, -1.0f, -0.5}, // the amount scales it
        {4.0f, 10.0f, 1.0f, 0.4},  // three octaves up the depth is 0.4
        {2.0f, 10.0f, 1.0f, 0.6},  // and 0.6 two octaves up
        {0.0f, 0.0f, 1.0f, 0.0},   // no amount, no FM
        {0.0f, -10.0f, 1.0f, 0.0}, // a negative amount counts as none
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cutoff << " V, amount " << c.amount << ", FM " << c.fm);
        nd4::LadderFilter f(kRate);
        f.inCutoff.value = c.cutoff;
        f.inFMAmount.value = c.amount;
        Source fm(c.fm);
        f.inFM.SetSource(&fm.buffer);
        // FM scales the stages' gain, which is the tangent of the cutoff's share of the rate.
        const double hz = kRate / kPi * std::atan(std::tan(kPi * VoltsToHz(c.cutoff) / kRate) * std::exp2(c.octaves));
        const double gain = SineGains(f, f.inAudio, {&f.outFilter6}, hz, kQuiet)[0];
        EXPECT_NEAR(Decibels(gain), Decibels(std::sqrt(0.5)), 0.05);
    }
}

TEST(LadderFilter, DriveAndOutputGainScaleTheSignal)
{
    struct Case
    {
        float driveScale;
        float drive;
        float outputGain;
        double factor;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, 2.0}, {1.0f, 0.0f, -1.0f, 0.5},      {0.3321928f, 3.0f, 0.0f, std::pow(10.0, 0.3)},
        {1.0f, 1.0f, 1.0f, 4.0}, {1.0f, 0.0f, 3.321928f, 10.0},
    };
    const double fc = VoltsToHz(kCutoffVolts);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "drive " << c.drive << " x " << c.driveScale << ", gain " << c.outputGain);
        nd4::LadderFilter f(kRate);
        f.SetDriveScale(c.driveScale);
        f.inCutoff.value = kCutoffVolts;
        f.inDrive.value = c.drive;
        f.inOutputGain.value = c.outputGain;
        const double gain = SineGains(f, f.inAudio, {&f.outFilter6}, fc, 0.05f)[0];
        EXPECT_NEAR(gain, c.factor * std::sqrt(0.5), 0.005 * c.factor);
    }
}

TEST(LadderFilter, ClipLedLightsFromSevenAndAHalfVoltsAndFallsBackBlockByBlock)
{
    nd4::LadderFilter f(kRate);
    f.inCutoff.value = 6.0f;
    f.inSlope.value = 0.0f;
    SineGains(f, f.inAudio, {}, 100.0, 6.0f, 0.1);
    EXPECT_EQ(f.outFilterClipLed.value, 0.0f);

    // 12 V is 0.8 inside, which the open first stage passes: 25 x 0.8 - 12.5 = 7.5.
    SineGains(f, f.inAudio, {}, 100.0, 12.0f, 0.1);
    const float lit = f.outFilterClipLed.value;
    EXPECT_NEAR(lit, 7.35f, 0.2f); // up to a period of decay after the last peak

    f.Process(0); // an empty block only lets the LED fall
    EXPECT_FLOAT_EQ(f.outFilterClipLed.value, 0.996f * lit);
    f.Process(BlockLength(kRate));
    EXPECT_FLOAT_EQ(f.outFilterClipLed.value, 0.996f * 0.996f * lit);
}

TEST(LadderFilter, ResetAndTheAlternateEntryClearTheStages)
{
    for (bool alternate : {false, true})
    {
        SCOPED_TRACE(alternate);
        nd4::LadderFilter f(kRate);
        f.inCutoff.value = -2.0f; // slow: a cleared state shows at once
        Source loud(20.0f);
        f.inAudio.SetSource(&loud.buffer);
        Collect(f, f.outFilter24, 200);
        ASSERT_GT(std::fabs(f.outFilter24.samples[0]), 1.0f);
        f.inAudio.ResetSource();
        if (alternate)
        {
            f.ProcessAlternate(BlockLength(kRate));
        }
        else
        {
            f.Reset();
        }
        f.Process(BlockLength(kRate));
        EXPECT_LT(std::fabs(f.outFilter24.samples[0]), 1e-4f);
    }
}
