// The level meter's DSP side: the range in thousandths of a unit and its limits, the clear the panel requests,
// the scale flag and LEDs, and the single value taken from a CV feed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "duredod4/modules/level.h"
#include "modules/mixing/mixing_rig.h"

using namespace MixingTest;

TEST(Level, ValuesInThousandthsOfAUnitWithinTheRange)
{
    struct Case
    {
        float value;
        std::int32_t milli;
    };
    // Rounding follows floor(x + 0.5): 62.5 becomes 63 and -62.5 becomes -62. The limit of a
    // million has to act before the conversion to an integer, because converting infinity is
    // undefined in C++.
    const Case cases[] = {
        {5.0f, 5000},
        {-12.5f, -12500},
        {0.0625f, 63},
        {-0.0625f, -62}, // halves go up
        {999.0f, 999000},
        {1000.0f, 1000000},
        {2000.0f, 1000000},
        {-1e9f, -1000000},
        {std::numeric_limits<float>::infinity(), 1000000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(nd4::Level::MilliUnits(c.value), c.milli) << c.value;
    }
}

TEST(Level, RangeGrowsUntilTheClearRequest)
{
    nd4::Level level(kRate);
    Source signal;
    // At 0.4 radians per sample the 22 samples of a block reach 8.4 radians, more than a full
    // period, so both peaks fall inside the one block.
    signal.Fill([](std::size_t i) { return 25.0f * std::sin(0.4f * static_cast<float>(i)); });
    signal.Feed(level.inSignal);
    level.Process(kBlock);
    EXPECT_TRUE(level.HasRange());
    EXPECT_LT(level.RangeMin(), -20000);
    EXPECT_GT(level.RangeMax(), 20000);

    signal.Fill([](std::size_t) { return 5.0f; });
    level.Process(kBlock);
    EXPECT_LT(level.RangeMin(), -20000) << "the range keeps growing without a clear";

    // The request takes effect in the next block, whose samples alone then form the range: a
    // constant 5 V makes both ends 5000.
    level.RequestClear();
    level.Process(kBlock);
    EXPECT_EQ(level.RangeMin(), 5000);
    EXPECT_EQ(level.RangeMax(), 5000);
}

TEST(Level, UnconnectedOrCvFedInputGivesOneValue)
{
    nd4::Level level(kRate);
    level.Process(kBlock);
    // An unconnected input counts as 0 V and still gives a range.
    EXPECT_EQ(level.RangeMin(), 0);
    EXPECT_EQ(level.RangeMax(), 0);

    CvFeed cv(level.inSignal, -3.0f);
    // Without the clear the maximum would stay at the 0 of the block before.
    level.RequestClear();
    level.Process(kBlock);
    EXPECT_EQ(level.RangeMin(), -3000);
    EXPECT_EQ(level.RangeMax(), -3000);
    EXPECT_EQ(level.outLevel.value, 0.0f);
}

TEST(Level, ModeSetsTheScaleAndTheLeds)
{
    nd4::Level level(kRate);
    level.Process(kBlock);
    EXPECT_FALSE(level.IsUnipolar());
    EXPECT_EQ(level.outBipolarLed.value, 10.0f);
    EXPECT_EQ(level.outUnipolarLed.value, 0.0f);

    level.inMode.value = 10.0f;
    level.Process(kBlock);
    EXPECT_TRUE(level.IsUnipolar());
    EXPECT_EQ(level.outUnipolarLed.value, 10.0f);
    // An LED that goes out fades instead of dropping to 0: one block leaves 10 x 0.996 = 9.96.
    EXPECT_FLOAT_EQ(level.outBipolarLed.value, 9.96f);

    level.inMode.value = 1.99f;
    level.Process(kBlock);
    EXPECT_FALSE(level.IsUnipolar());
}
