// A host parameter's units over its normalised value: each taper both ways, the floor of a fader, steps that select
// what the engine's value lists select, a reversed switch, and values a host may send outside the range.

#include "parameters/host_parameter_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using kx4::parameters::HostParameterScale;
using kx4::parameters::Taper;

const double kFaderTop = 20.0 * std::log10(4.0);

HostParameterScale Scale(float minimum, float maximum, Taper taper = Taper::linear, int steps = 0,
                         bool reversed = false)
{
    HostParameterScale scale;
    scale.minimum = minimum;
    scale.maximum = maximum;
    scale.taper = taper;
    scale.steps = steps;
    scale.reversed = reversed;
    return scale;
}

TEST(HostParameterScale, EachTaperMapsUnitsAndNormalisedValuesBothWays)
{
    const HostParameterScale volts = Scale(0.0f, 10.0f);
    const HostParameterScale pan = Scale(-100.0f, 100.0f);
    const HostParameterScale tempo = Scale(5.0f, 500.0f, Taper::logarithmic);
    const HostParameterScale gain = Scale(-80.0f, static_cast<float>(kFaderTop), Taper::faderDecibels);
    const struct
    {
        const HostParameterScale& scale;
        double units;
        double normalised;
    } cases[] = {
        {volts, 7.5, 0.75},
        {pan, 0.0, 0.5},
        {pan, -50.0, 0.25},
        {tempo, 50.0, 0.5},                               // the middle of 5..500, logarithmically
        {tempo, 120.0, std::log(24.0) / std::log(100.0)}, // 4.58 of 6.64 octaves above 5
        {gain, 0.0, 0.5},                                 // 5 V of 20 on a square law
        {gain, -6.020599913, std::sqrt(0.125)},           // half the amplitude
        {gain, kFaderTop, 1.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(c.scale.ToNormalised(c.units), c.normalised, 1e-6) << c.units;
        EXPECT_NEAR(c.scale.ToUnits(c.normalised), c.units, 1e-4) << c.normalised;
    }
}

TEST(HostParameterScale, AFaderReadsItsFloorAsSilenceAndEveryValueBelowAsTheFloor)
{
    const HostParameterScale gain = Scale(-80.0f, static_cast<float>(kFaderTop), Taper::faderDecibels);
    EXPECT_EQ(gain.ToNormalised(-80.0), 0.0);
    EXPECT_EQ(gain.ToNormalised(-200.0), 0.0);
    EXPECT_EQ(gain.ToUnits(0.0), -80.0);
    EXPECT_EQ(gain.ToUnits(1e-6), -80.0); // far below the floor
    EXPECT_GT(gain.ToNormalised(-79.0), 0.0);
}

TEST(HostParameterScale, StepsSelectWhatTheEnginesValueListsSelect)
{
    // The engine takes step floor(x × n) of n; the host is given step k at k / (n − 1).
    for (const int steps : {2, 3, 7})
    {
        const HostParameterScale scale = Scale(0.0f, static_cast<float>(steps - 1), Taper::linear, steps);
        for (int k = 0; k < steps; ++k)
        {
            const double x = scale.ToNormalised(k);
            EXPECT_DOUBLE_EQ(x, static_cast<double>(k) / (steps - 1));
            EXPECT_EQ(std::min(static_cast<int>(std::floor(x * steps)), steps - 1), k) << steps << " steps";
            EXPECT_EQ(scale.ToUnits(x), k);
        }
        // Between the host's steps, a value reads as the step the engine plays.
        for (const double x : {0.09, 0.15, 0.49, 0.51, 0.99})
            EXPECT_EQ(scale.ToUnits(x), std::min(std::floor(x * steps), steps - 1.0)) << x;
    }
}

TEST(HostParameterScale, AReversedSwitchIsOnAtTheLowEnd)
{
    const HostParameterScale limiter = Scale(0.0f, 1.0f, Taper::linear, 2, true);
    EXPECT_EQ(limiter.ToNormalised(1.0), 0.0);
    EXPECT_EQ(limiter.ToNormalised(0.0), 1.0);
    EXPECT_EQ(limiter.ToUnits(0.0), 1.0);
    EXPECT_EQ(limiter.ToUnits(0.4), 1.0);
    EXPECT_EQ(limiter.ToUnits(0.5), 0.0); // the engine's second entry: off
    const HostParameterScale wet = Scale(0.0f, 100.0f, Taper::linear, 0, true);
    EXPECT_DOUBLE_EQ(wet.ToNormalised(25.0), 0.75);
    EXPECT_DOUBLE_EQ(wet.ToUnits(0.75), 25.0);
}

TEST(HostParameterScale, ValuesOutsideTheRangeAndNotANumberStayWithinIt)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const HostParameterScale& scale :
         {Scale(5.0f, 500.0f, Taper::logarithmic), Scale(-100.0f, 100.0f), Scale(0.0f, 6.0f, Taper::linear, 7),
          Scale(-80.0f, 12.0f, Taper::faderDecibels)})
    {
        for (const double units : {-1e9, 1e9, nan})
        {
            const double x = scale.ToNormalised(units);
            EXPECT_TRUE(x >= 0.0 && x <= 1.0) << units;
        }
        for (const double x : {-3.0, 7.0, nan})
        {
            const double units = scale.ToUnits(x);
            EXPECT_TRUE(units >= scale.minimum && units <= scale.maximum) << x;
        }
        EXPECT_EQ(scale.ToUnits(nan), scale.ToUnits(0.0));
    }
}

} // namespace
