// The stereo utility's laws measured at its outputs: transparency at the defaults, input spreading, swap, width,
// balance, mono bass and the level ladders.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "duredod4/modules/stereo_util.h"
#include "modules/small_filters/small_filters_rig.h"

using namespace SmallFiltersTest;

namespace
{

// Plays known signals into a StereoUtil and compares what comes out with values worked out by
// hand. Each test builds a fresh UtilRig, sets its control inputs before calling Run, and gets
// back one sample vector per output side. Noise depends only on side and frame, so a test can call
// it again to obtain the expected sample. Balance is read from the last frame, bass mono from a
// measured tone, and the ladders from the meter and LED values after a long run.
constexpr float kRate = 48000.0f;

struct UtilRig
{
    nd4::StereoUtil dsp{kRate};
    Source left;
    Source right;

    // A jack that gets no source counts as unconnected, which differs from a connected jack
    // carrying silence: the first makes the other input feed both sides, the second does not.
    UtilRig(bool connectLeft = true, bool connectRight = true)
    {
        if (connectLeft)
        {
            dsp.inAudio[0].SetSource(&left.buffer);
        }
        if (connectRight)
        {
            dsp.inAudio[1].SetSource(&right.buffer);
        }
    }

    // Both sources are rendered whatever is connected, so signal is asked for side 0 (left) and
    // side 1 (right), and the result is indexed as [side][frame].
    std::vector<std::vector<float>> Run(std::size_t frames, const Signal& signal)
    {
        return Render(dsp, {&left, &right}, {&dsp.outAudio[0], &dsp.outAudio[1]}, frames, signal);
    }
};

/** Different noise on each side. */
float Noise(std::size_t side, std::size_t i)
{
    // The modulo keeps the integer below 2011, so its conversion to float is exact. At frame 100
    // the left side gets 10500 % 2011 = 445 and the right 11655 % 2011 = 1600, giving about 9.60
    // and 9.82.
    return 10.0f * std::sin(0.37f * static_cast<float>((i + 11 * side) * (i + 5) % 2011));
}

} // namespace

TEST(StereoUtil, DefaultsPassBothSidesUnchangedAndKeepTheSwapLedDark)
{
    UtilRig rig;
    const std::size_t total = 200 * BlockLength(kRate);
    const auto out = rig.Run(total, Noise);
    for (std::size_t side = 0; side < 2; ++side)
    {
        for (std::size_t i = 0; i < total; ++i)
        {
            ASSERT_NEAR(out[side][i], Noise(side, i), 1e-5f) << "side " << side << ", frame " << i;
        }
    }
    EXPECT_EQ(rig.dsp.outSwapLed.value, 0.0f);
}

TEST(StereoUtil, ASignalAtEitherInputAloneComesOutOfBoth)
{
    for (bool leftOnly : {true, false})
    {
        SCOPED_TRACE(leftOnly ? "In 1" : "In 2");
        UtilRig rig(leftOnly, !leftOnly);
        const auto out = rig.Run(2400, [&](std::size_t side, std::size_t i) {
            // The unconnected side's source carries zeros, so the expected noise can only come
            // from the connected jack.
            return Noise(leftOnly ? 0 : 1, i) * (side == (leftOnly ? 0u : 1u));
        });
        for (std::size_t i = 0; i < out[0].size(); ++i)
        {
            ASSERT_NEAR(out[0][i], Noise(leftOnly ? 0 : 1, i), 1e-5f) << i;
            // The two outputs must match bit for bit; the tolerance above covers only the path
            // from input to output.
            ASSERT_EQ(out[0][i], out[1][i]) << i;
        }
    }
}

TEST(StereoUtil, SwapExchangesTheSidesFromTwoVolts)
{
    // 1.99 lies just under the switching point and 2.0 right on it, so the threshold is tested as
    // inclusive.
    for (float swap : {1.99f, 2.0f, 10.0f})
    {
        SCOPED_TRACE(swap);
        UtilRig rig;
        rig.dsp.inSwap.value = swap;
        const auto out = rig.Run(480, Noise);
        const bool swapped = swap >= 2.0f;
        EXPECT_NEAR(out[0][100], Noise(swapped ? 1 : 0, 100), 1e-5f);
        EXPECT_NEAR(out[1][100], Noise(swapped ? 0 : 1, 100), 1e-5f);
        EXPECT_EQ(rig.dsp.outSwapLed.value, swapped ? 10.0f : 0.0f);
    }
}

TEST(StereoUtil, WidthScalesTheSideSignal)
{
    struct Case
    {
        float width;
        float sideGain;
    };
    // A pure side signal: left x, right -x.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{2.5f, 1.0f}, Case{10.0f, 4.0f}, Case{25.0f, 4.0f}})
    {
        SCOPED_TRACE(c.width);
        UtilRig rig;
        rig.dsp.inStereoWidth.value = c.width;
        const auto out =
            rig.Run(480, [](std::size_t side, std::size_t i) { return (side == 0 ? 1.0f : -1.0f) * Noise(0, i); });
        for (std::size_t i = 0; i < out[0].size(); ++i)
        {
            ASSERT_NEAR(out[0][i], c.sideGain * Noise(0, i), 1e-4f) << i;
            ASSERT_NEAR(out[1][i], -c.sideGain * Noise(0, i), 1e-4f) << i;
        }
    }
}

TEST(StereoUtil, BalanceLowersOnlyTheOtherSide)
{
    struct Case
    {
        float balance;
        float left;
        float right;
    };
    // The lowered side gets 1 - |balance| / 5 and the other stays at 1. Balance 2.5 leaves the
    // left at 0.5, so the constant input of 2 comes out as 1 on the left and 2 on the right.
    for (const Case& c :
         {Case{5.0f, 0.0f, 1.0f}, Case{-5.0f, 1.0f, 0.0f}, Case{2.5f, 0.5f, 1.0f}, Case{0.0f, 1.0f, 1.0f}})
    {
        SCOPED_TRACE(c.balance);
        UtilRig rig;
        rig.dsp.inBalance.value = c.balance;
        const auto out = rig.Run(480, [](std::size_t, std::size_t) { return 2.0f; });
        EXPECT_NEAR(out[0].back(), 2.0f * c.left, 1e-5f);
        EXPECT_NEAR(out[1].back(), 2.0f * c.right, 1e-5f);
    }
}

TEST(StereoUtil, BassMonoMakesTheLowsMonoAndKeepsTheHighsApart)
{
    struct Case
    {
        double hz;
        double left;
        double right;
    };
    // Left only, right silent but connected; crossover at 500 Hz.
    for (const Case& c : {Case{50.0, 0.5, 0.5}, Case{5000.0, 1.0, 0.0}})
    {
        SCOPED_TRACE(c.hz);
        UtilRig rig;
        rig.dsp.inBassMono.value = 0.93442446f;
        const double hz = c.hz;
        const auto out =
            rig.Run(48000, [&](std::size_t side, std::size_t i) { return side == 0 ? Sine(hz, kRate, i) : 0.0f; });
        EXPECT_NEAR(std::abs(ToneAt(out[0], hz, kRate, 4800)), c.left, 5e-3);
        EXPECT_NEAR(std::abs(ToneAt(out[1], hz, kRate, 4800)), c.right, 5e-3);
    }
}

TEST(StereoUtil, LaddersLightByTheOutputLevel)
{
    struct Case
    {
        double rms;
        std::size_t lit;
    };
    for (const Case& c : {Case{3.0, 4}, Case{11.0, 6}, Case{0.1, 0}})
    {
        SCOPED_TRACE(c.rms);
        UtilRig rig;
        // A sine's peak is its RMS times the square root of 2, so an RMS of 3 needs a peak of
        // about 4.24.
        const double amplitude = c.rms * std::sqrt(2.0);
        // The rendered audio is dropped; the five seconds serve to bring the level reading within
        // 3 % of the true RMS.
        rig.Run(5 * 48000,
                [&](std::size_t, std::size_t i) { return static_cast<float>(amplitude) * Sine(100.0, kRate, i); });
        for (std::size_t side = 0; side < 2; ++side)
        {
            EXPECT_NEAR(rig.dsp.Level(side), c.rms, 0.03 * c.rms);
            const nd4::LedOutputArray<6>& ladder = side == 0 ? rig.dsp.outLevelLeftLed : rig.dsp.outLevelRightLed;
            for (std::size_t i = 0; i < 6; ++i)
            {
                // The ladder fills from index 0 without gaps: at an RMS of 3 the first four LEDs
                // read 10 and the last two exactly 0.
                EXPECT_EQ(ladder[i].value, i < c.lit ? 10.0f : 0.0f) << "side " << side << ", LED " << i + 1;
            }
        }
    }
}
