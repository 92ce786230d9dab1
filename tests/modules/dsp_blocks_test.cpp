/*
 * Checks the small DSP building blocks one by one: a running mean-square and peak detector, gate
 * and pitch conventions, a per-block linear ramp, a range limiter and seeded random generators.
 * Each test builds its own objects, so no state passes between tests and their order does not
 * matter. Within a test, the detector is set up first and then fed blocks, carrying its mean
 * square from one block to the next while the peak is reported afresh for each block. Expected
 * values are mostly worked out by hand from the formulas.
 */
#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/level_detector.h"
#include "duredod4/blocks/seeded_random.h"

#include <array>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

TEST(LevelDetector, SetupDerivesCoefficientAndClearsState)
{
    nd4::LevelDetector detector;
    // A non-zero state beforehand shows that Setup clears it, which a fresh detector could not
    // prove.
    detector.meanSquare = 3.0f;
    detector.Setup(44100.0f, 0.01f);
    EXPECT_EQ(detector.sampleRate, 44100.0f);
    EXPECT_EQ(detector.time, 0.01f);
    EXPECT_NEAR(detector.coefficient, 0.0142475, 1e-6); // 2 pi / (44100 x 0.01)
    EXPECT_EQ(detector.meanSquare, 0.0f);
}

TEST(LevelDetector, ConstantInputApproachesItsSquareFromBelow)
{
    nd4::LevelDetector detector;
    detector.Setup(44100.0f, 0.01f);
    std::array<float, 256> ones;
    ones.fill(1.0f);
    float meanSquare = 0.0f;
    float peak = 0.0f;
    float previous = 0.0f;
    // Forty blocks of 256 are 10240 samples, about 0.23 s or 23 times the 0.01 s set above, so the
    // mean square has long settled near 1.
    for (int block = 0; block < 40; ++block)
    {
        detector.Process(ones.data(), ones.size(), meanSquare, peak);
        // Equality is allowed because, close to 1, the remaining step can become too small to
        // change a float.
        EXPECT_GE(meanSquare, previous);
        EXPECT_LT(meanSquare, 1.0f);
        previous = meanSquare;
    }
    EXPECT_GT(meanSquare, 0.999f);
    EXPECT_EQ(peak, 1.0f);
    EXPECT_EQ(detector.meanSquare, meanSquare);

    // One sample by hand: c x 1 + 1e-23 - (c - 1) x 0.
    nd4::LevelDetector fresh;
    fresh.Setup(44100.0f, 0.01f);
    fresh.Process(ones.data(), 1, meanSquare, peak);
    // The added 1e-23 is far below the precision of a float near 0.014, so the result is the
    // coefficient itself.
    EXPECT_FLOAT_EQ(meanSquare, fresh.coefficient);
}

TEST(LevelDetector, PeakIsTheFirstLargestMagnitude)
{
    nd4::LevelDetector detector;
    detector.Setup(48000.0f, 0.01f);
    std::array<float, 64> block{};
    block[3] = 0.5f;
    block[10] = -0.8f;
    block[20] = 0.8f;
    float meanSquare = 0.0f;
    // No magnitude can be negative, so starting at -1 shows that Process overwrites the caller's
    // value.
    float peak = -1.0f;
    detector.Process(block.data(), block.size(), meanSquare, peak);
    EXPECT_EQ(peak, 0.8f); // magnitude of sample 10, not its sign

    std::array<float, 64> silence{};
    detector.Process(silence.data(), silence.size(), meanSquare, peak);
    EXPECT_EQ(peak, 0.0f);
    EXPECT_GT(meanSquare, 0.0f); // the state decays, it does not reset
}

TEST(LevelDetector, EmptyBlockKeepsStateAndReportsNoPeak)
{
    nd4::LevelDetector detector;
    detector.Setup(44100.0f, 4.0f);
    const float sample = 2.0f;
    float meanSquare = 0.0f;
    float peak = 0.0f;
    // With a time of 4 s the coefficient is about 3.56e-5, so one sample of 2 leaves roughly 4 x
    // 3.56e-5 = 1.4e-4. That is small but not zero, so a reset by the empty block would show.
    detector.Process(&sample, 1, meanSquare, peak);
    const float before = detector.meanSquare;
    // With a count of zero the pointer must not be read, so null is accepted; the mean square is
    // still written out from the kept state.
    detector.Process(nullptr, 0, meanSquare, peak);
    EXPECT_EQ(detector.meanSquare, before);
    EXPECT_EQ(meanSquare, before);
    EXPECT_EQ(peak, 0.0f);
}

TEST(LevelDetector, DenormalGuardKeepsDecayAwayFromSubnormals)
{
    nd4::LevelDetector detector;
    detector.Setup(44100.0f, 0.01f);
    std::array<float, 256> silence{};
    float meanSquare = 0.0f;
    float peak = 0.0f;
    // This has to follow Setup, which would set it back to zero.
    detector.meanSquare = 1.0f;
    // Without the added 1e-23, a state of 1 would drop below the normal float range after about
    // 6100 samples, or 24 blocks. With it, the decay levels off near 1e-23 / 0.01425, about 7e-22.
    for (int block = 0; block < 2000; ++block)
        detector.Process(silence.data(), silence.size(), meanSquare, peak);
    EXPECT_NE(std::fpclassify(meanSquare), FP_SUBNORMAL);
    // Zero is not subnormal and would pass the check above, so it is ruled out separately.
    EXPECT_GT(meanSquare, 0.0f);
}

TEST(DspConventions, GateEdgesAroundTheThreshold)
{
    struct Case
    {
        float previous;
        float current;
        nd4::GateEdge expected;
    };
    // The threshold is 2.0 and belongs to the high side: reaching exactly 2.0 is rising, and
    // coming down from 10 to 2.0 is still high. There is no hysteresis, so 1.999 is already low
    // again.
    const Case cases[] = {
        {0.0f, 1.999f, nd4::GateEdge::low}, {1.999f, 2.0f, nd4::GateEdge::rising},
        {2.0f, 10.0f, nd4::GateEdge::high}, {2.0f, 1.999f, nd4::GateEdge::falling},
        {-5.0f, -1.0f, nd4::GateEdge::low}, {10.0f, 2.0f, nd4::GateEdge::high},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nd4::ClassifyGate(c.previous, c.current), c.expected) << c.previous << " -> " << c.current;
}

TEST(DspConventions, PitchRateAndTimeScales)
{
    EXPECT_FLOAT_EQ(nd4::PitchToHz(0.0f), 261.62558f);
    EXPECT_FLOAT_EQ(nd4::PitchToHz(1.0f), 523.25116f);
    EXPECT_NEAR(nd4::PitchToHz(0.75f), 440.0f, 0.01f); // A above middle C
    EXPECT_FLOAT_EQ(nd4::LowRateToHz(0.0f), 1.0f);
    // Both scales double per volt from 1 at 0 V: -2 V gives 1/4 Hz, and 3 V gives 8 seconds.
    EXPECT_FLOAT_EQ(nd4::LowRateToHz(-2.0f), 0.25f);
    EXPECT_FLOAT_EQ(nd4::VoltsToSeconds(3.0f), 8.0f);
}

TEST(BlockRamp, BothWalksRunFromPreviousTowardsCurrentAndAnEmptyBlockHoldsStill)
{
    for (std::size_t frames : {std::size_t(1), std::size_t(22), std::size_t(24)})
    {
        SCOPED_TRACE(frames);
        nd4::BlockRamp ramp(2.0f, -4.0f, frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            // The division is by the frame count, not by one less, so the target is not reached
            // inside the block. With 24 frames the step is -0.25: the first sample is 2.0 and the
            // last is -3.75, leaving -4.0 for the next block to start on.
            const float expected = 2.0f - 6.0f * static_cast<float>(i) / static_cast<float>(frames);
            EXPECT_NEAR(ramp.Next(), expected, 1e-5f) << i;
            EXPECT_NEAR(2.0f + ramp.OffsetAt(i), expected, 1e-5f) << i;
        }
        EXPECT_NEAR(ramp.value, -4.0f, 1e-5f); // where the next block starts
        EXPECT_FALSE(ramp.IsSteady());
    }
    // With no frames there is nothing to divide the distance by, so the ramp stays at 1.0 and
    // counts as steady although its two ends differ.
    nd4::BlockRamp empty(1.0f, 3.0f, 0);
    EXPECT_EQ(empty.OffsetAt(0), 0.0f);
    EXPECT_EQ(empty.Next(), 1.0f);
    EXPECT_TRUE(empty.IsSteady());
    EXPECT_TRUE(nd4::BlockRamp(0.5f, 0.5f, 24).IsSteady());
}

TEST(FiniteValues, LimitToKeepsEveryInputInsideTheRangeAndSendsNaNToTheLowLimit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x;
        double expected;
    };
    // NaN needs its own rule because every ordering comparison with it is false; std::clamp, for
    // one, would hand it back unchanged. Both signs of NaN are tried.
    const Case cases[] = {{0.5, 0.5}, {-3.0, -1.0}, {3.0, 2.0}, {inf, 2.0}, {-inf, -1.0}, {nan, -1.0}, {-nan, -1.0}};
    for (const Case c : cases)
    {
        EXPECT_EQ(nd4::LimitTo(c.x, -1.0, 2.0), c.expected) << c.x;
        EXPECT_EQ(nd4::LimitTo(static_cast<float>(c.x), -1.0f, 2.0f), static_cast<float>(c.expected)) << c.x;
    }
}

TEST(SeededRandom, EachGeneratorGetsItsOwnSeed)
{
    // Two seeds from the secure source collide with probability 2^-32.
    std::mt19937 first = nd4::MakeSeededGenerator();
    std::mt19937 second = nd4::MakeSeededGenerator();
    bool differs = false;
    // Four draws are compared because different seeds may still agree on a single number. Drawing
    // stops at the first difference.
    for (int i = 0; i < 4; ++i)
        differs = differs || first() != second();
    EXPECT_TRUE(differs);
}
