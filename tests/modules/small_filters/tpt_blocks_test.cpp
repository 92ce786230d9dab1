// The trapezoidal building blocks the small filters share: the state-variable section, the fourth-order
// Linkwitz-Riley crossover made of it, and the linear FM of a cutoff.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "duredod4/blocks/analog_computer_linkwitz_riley4.h"
#include "duredod4/blocks/linear_fm_cutoff.h"
#include "duredod4/blocks/tpt_svf_section.h"
#include "modules/small_filters/small_filters_rig.h"

using namespace SmallFiltersTest;

namespace
{

// Tests the filter blocks directly, without a module around them. Gains drives a block one sample
// at a time with a unit sine and returns the steady gain of each output, which the tests compare
// with the analog formula at the warped frequency. The remaining tests check exact states, outputs
// or cutoff gains in limit cases such as zero frequency, infinite modulation and NaN.
constexpr float kRate = 48000.0f;
constexpr std::size_t kSettle = 24000;
// At 48 kHz this is 0.1 s, a whole number of cycles for any multiple of 10 Hz: 5 cycles at 50 Hz,
// 1100 at 11 kHz. Test frequencies should stay on that grid.
constexpr std::size_t kWindow = 4800;

/** Runs a unit sine through `step` (one sample in, any number of outputs) and measures each output's gain. */
template <std::size_t N, typename Step>
std::array<double, N> Gains(double hz, Step step)
{
    std::array<std::vector<float>, N> outputs;
    for (std::size_t n = 0; n < kSettle + kWindow; ++n)
    {
        // step runs once per sample and in order, since the callers' lambdas carry filter state
        // from one call to the next.
        const std::array<float, N> y = step(Sine(hz, kRate, n));
        for (std::size_t k = 0; k < N; ++k)
        {
            outputs[k].push_back(y[k]);
        }
    }
    std::array<double, N> gains;
    for (std::size_t k = 0; k < N; ++k)
    {
        // Only the magnitude is kept. A test that cares how outputs add up must return their sum
        // as a further output.
        gains[k] = std::abs(ToneAt(outputs[k], hz, kRate, kWindow));
    }
    return gains;
}

} // namespace

TEST(TptSvfSection, LowBandAndHighFollowTheAnalogPrototypeAtTheWarpedFrequency)
{
    constexpr double kCutoff = 1000.0;
    for (double q : {0.5, 0.7071, 4.0})
    {
        // The second argument is the damping 1 / Q, so Q 0.5 is passed as 2.
        const nd4::TptSvfSection section =
            nd4::TptSvfSection::For(nd4::TptIntegratorGain(kCutoff, kRate), static_cast<float>(1.0 / q));
        for (double hz : {250.0, 1000.0, 2000.0, 8000.0})
        {
            SCOPED_TRACE(testing::Message() << "Q " << q << ", " << hz << " Hz");
            // The section holds only coefficients; the caller owns the two states and Tick updates
            // them in place. Declaring them inside the loop starts each frequency from rest.
            float low = 0.0f;
            float band = 0.0f;
            const std::array<double, 3> measured = Gains<3>(hz, [&](float x) {
                const nd4::TptSvfSection::Outputs<float> o = section.Tick(x, low, band);
                return std::array<float, 3>{o.low, o.band, o.high};
            });
            const std::complex<double> s(0.0, Warped(hz, kCutoff, kRate));
            // At the cutoff s is j, so s * s + 1 cancels and j / Q remains. All three outputs then
            // have a gain of Q, for example 4 at 1000 Hz with Q 4.
            const std::complex<double> denominator = s * s + s / q + 1.0;
            EXPECT_NEAR(measured[0], std::abs(1.0 / denominator), 1e-4);
            EXPECT_NEAR(measured[1], std::abs(s / denominator), 1e-4);
            EXPECT_NEAR(measured[2], std::abs(s * s / denominator), 1e-4);
        }
    }
}

TEST(TptSvfSection, ZeroGainHoldsBothStates)
{
    const nd4::TptSvfSection section = nd4::TptSvfSection::For(0.0f, 0.7f);
    float low = 0.3f;
    float band = -0.2f;
    for (float x : {1.0f, -25.0f, 0.0f})
    {
        section.Tick(x, low, band);
    }
    // Exact equality is intended: with zero gain not even an input of -25 may move a state by one
    // rounding step.
    EXPECT_EQ(low, 0.3f);
    EXPECT_EQ(band, -0.2f);
}

TEST(AnalogComputerLinkwitzRiley4, BandsAreFourthOrderAndSumToAFlatMagnitude)
{
    constexpr double kCrossover = 700.0;
    nd4::AnalogComputerLinkwitzRiley4<2> crossover;
    crossover.SetFrequency(static_cast<float>(kCrossover), kRate);
    for (double hz : {50.0, 350.0, 700.0, 1400.0, 11000.0})
    {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        // Clears the states but keeps the frequency set before the loop, so one SetFrequency call
        // serves all the tones.
        crossover.Clear();
        const std::array<double, 3> measured = Gains<3>(hz, [&](float x) {
            // The tone goes into lane 1 while lane 0 stays silent, so the test does not depend on
            // the first lane alone.
            const auto bands = crossover.Tick(nd4::AnalogComputerLinkwitzRiley4<2>::Lanes{0.0f, x});
            return std::array<float, 3>{bands.low[1], bands.high[1], bands.low[1] + bands.high[1]};
        });
        const double w4 = std::pow(Warped(hz, kCrossover, kRate), 4.0);
        EXPECT_NEAR(measured[0], 1.0 / (1.0 + w4), 1e-4);
        EXPECT_NEAR(measured[1], w4 / (1.0 + w4), 1e-4);
        EXPECT_NEAR(measured[2], 1.0, 1e-4);
    }
}

TEST(AnalogComputerLinkwitzRiley4, ZeroHertzPassesTheInputAsTheHighBandFromRest)
{
    nd4::AnalogComputerLinkwitzRiley4<4> crossover;
    crossover.SetFrequency(0.0f, kRate);
    for (float x : {1.0f, -3.0f, 25.0f})
    {
        // Each lane gets a different value, so a mix-up between lanes shows: for x = -3 they are
        // -3, 3, 0 and -6.
        const auto bands = crossover.Tick(nd4::AnalogComputerLinkwitzRiley4<4>::Lanes{x, -x, 0.0f, 2.0f * x});
        for (int lane = 0; lane < 4; ++lane)
        {
            const float in = lane == 0 ? x : lane == 1 ? -x : lane == 2 ? 0.0f : 2.0f * x;
            EXPECT_EQ(bands.low[lane], 0.0f);
            // For nonzero inputs the tolerance is far below the spacing of floats, so the match
            // must be exact; only the zero lane has room for a tiny residue.
            EXPECT_NEAR(bands.high[lane], in, 1e-20f);
        }
    }
}

TEST(LinearFmCutoff, SweepsLinearlyAroundTheCutoff)
{
    const float gain1000 = nd4::TptIntegratorGain(1000.0f, kRate);
    const nd4::LinearFmCutoff low(1000.0f, gain1000, kRate);
    // Five volts sweep by the full span, which here equals the cutoff: 1000 + 1000 * 5 / 5 = 2000
    // Hz. Larger voltages are held at 5, and -5 V reaches 0 Hz, where the gain is 0.
    EXPECT_FLOAT_EQ(low.GainAt(5.0f), nd4::TptIntegratorGain(2000.0f, kRate));
    EXPECT_FLOAT_EQ(low.GainAt(2.5f), nd4::TptIntegratorGain(1500.0f, kRate));
    EXPECT_FLOAT_EQ(low.GainAt(100.0f), nd4::TptIntegratorGain(2000.0f, kRate));
    EXPECT_EQ(low.GainAt(-5.0f), 0.0f);
    EXPECT_EQ(low.GainAt(0.0f), gain1000);
    // NaN counts as no modulation and returns the gain given to the constructor.
    EXPECT_EQ(low.GainAt(std::numeric_limits<float>::quiet_NaN()), gain1000);

    // Above 11 kHz the sweep is symmetric and tops out at 22 kHz.
    const nd4::LinearFmCutoff high(15000.0f, nd4::TptIntegratorGain(15000.0f, kRate), kRate);
    // The span is now the distance to the ceiling, 22000 - 15000 = 7000 Hz, so the ends are 22000
    // and 8000 Hz.
    EXPECT_FLOAT_EQ(high.GainAt(5.0f), nd4::TptIntegratorGain(22000.0f, kRate));
    EXPECT_FLOAT_EQ(high.GainAt(-5.0f), nd4::TptIntegratorGain(8000.0f, kRate));
}

TEST(LinearFmCutoff, StaysBelowHalfTheRateAtEveryRate)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (float rate : {22050.0f, 32000.0f, 44000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        // The ceiling is the lower of 0.49 times the rate and 22 kHz: 21609 Hz at 44.1 kHz, but
        // 22000 Hz at 48 kHz.
        const float top = nd4::TptIntegratorGain(0.49f * rate < 22000.0f ? 0.49f * rate : 22000.0f, rate);
        for (float cutoff : {10.0f, 5000.0f, 0.49f * rate, 22000.0f})
        {
            // The cutoff is limited before construction, so the sweep starts from a frequency
            // within the ceiling.
            const float fc = cutoff < 0.49f * rate ? cutoff : 0.49f * rate;
            const nd4::LinearFmCutoff fm(fc, nd4::TptIntegratorGain(fc, rate), rate);
            for (float modulation : {-inf, -5.0f, 1.0f, 5.0f, 1e30f, inf})
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz rate, cutoff " << fc << ", FM " << modulation);
                const float gain = fm.GainAt(modulation);
                // The integrator gain follows a tangent that grows without bound towards half the
                // rate and turns negative beyond it, so this check and the next both catch a sweep
                // that goes too far.
                EXPECT_TRUE(std::isfinite(gain));
                EXPECT_GE(gain, 0.0f);
                EXPECT_LE(gain, top * 1.0001f);
            }
        }
    }
}
