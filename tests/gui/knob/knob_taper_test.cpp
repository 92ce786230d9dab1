/*
 * Checks the curves that turn a knob's position, 0 to 1, into a value in its range, and their
 * inverses. A table fixes known points on the curves, and a sweep sends positions to values and
 * back over several ranges. The remaining tests cover input that a curve can't take: antilog
 * tapers on a bipolar range, and values beyond the ends.
 */
#include "gui/knob/knob_taper.h"

#include "gui/knob/test_knob.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace VoltariumGUI;

struct ForwardCase
{
    int taper;
    double minimum;
    double maximum;
    double position;
    double value;
};

TEST(KnobTaper, MapsPositionsOntoTheRange)
{
    // On a bipolar range Square works outwards from the centre: 0.75 is halfway to the upper end,
    // 0.5 squared is 0.25, and a quarter of 5 is 1.25. On 0..10 it squares the whole position:
    // 0.5625 times 10 is 5.625. SCurve joins two parabolas in the middle, 2 * 0.25² = 0.125 and
    // its mirror image 0.875.
    const ForwardCase cases[] = {
        {KnobTaper::Linear, -5.0, 5.0, 0.25, -2.5},
        {KnobTaper::Square, -5.0, 5.0, 0.5, 0.0},
        {KnobTaper::Square, -5.0, 5.0, 0.75, 1.25},
        {KnobTaper::Square, -5.0, 5.0, 0.25, -1.25},
        {KnobTaper::Square, 0.0, 10.0, 0.75, 5.625},
        {KnobTaper::Antilog1, 0.0, 1.0, 0.5, 0.5857558139534884},
        {KnobTaper::Antilog1, 0.0, 1.0, 0.8, 0.9372093023255814},
        {KnobTaper::Antilog1, 0.0, 1.0, 1.0, 1.0},
        {KnobTaper::Antilog2, 0.0, 10.0, 0.5, 7.5},
        {KnobTaper::Antilog3, 0.0, 1.0, 1.0, 1.0},
        {KnobTaper::Antilog3, 0.0, 7.0, 0.5, 8.0 * (1.0 - 1.0 / 3.375)},
        {KnobTaper::SCurve, 0.0, 1.0, 0.25, 0.125},
        {KnobTaper::SCurve, 0.0, 1.0, 0.75, 0.875},
        {KnobTaper::SCurve, -5.0, 5.0, 0.5, 0.0},
        {KnobTaper::Attenuverter, -5.0, 5.0, 0.5, 0.0},
        {KnobTaper::Attenuverter, -5.0, 5.0, 0.55, 0.005}, // a tenth of the travel around the centre: a thousandth
        {KnobTaper::Attenuverter, -5.0, 5.0, 0.45, -0.005},
        {KnobTaper::Attenuverter, -5.0, 5.0, 0.595, 0.05},
        {KnobTaper::Attenuverter, -5.0, 5.0, 0.91, 3.2},
        {KnobTaper::Attenuverter, -5.0, 5.0, 1.0, 5.0},
        {KnobTaper::Attenuverter, 0.0, 5.0, 0.5, 2.5},
        {99, 0.0, 10.0, 0.3, 3.0}, // an unknown taper is linear
    };
    for (const auto& c : cases)
    {
        TestKnob knob;
        knob.SetRange(c.minimum, c.maximum);
        knob.SetTaper(c.taper);
        EXPECT_NEAR(knob.PositionToValue(c.position), c.value, 1e-12)
            << "taper " << c.taper << " on " << c.minimum << ".." << c.maximum << " at " << c.position;
    }
}

TEST(KnobTaper, InverseFindsThePositionBackOnEveryTaper)
{
    // Covers ranges that start at zero, end at zero, straddle it, run backwards or don't touch it.
    const std::pair<double, double> ranges[] = {{0.0, 10.0}, {-5.0, 5.0}, {-10.0, 0.0}, {5.0, -5.0}, {1.0, 3.0}};
    const double positions[] = {0.0, 0.02, 0.05, 0.1, 0.3, 0.45, 0.5, 0.55, 0.7, 0.8, 0.85, 0.95, 1.0};
    testing::internal::CaptureStderr(); // antilog tapers on bipolar ranges complain; checked elsewhere
    // The loop needs the taper constants to be consecutive integers from Linear to Attenuverter;
    // one added outside them would not be tested.
    for (int taper = KnobTaper::Linear; taper <= KnobTaper::Attenuverter; ++taper)
    {
        for (const auto& [first, second] : ranges)
        {
            TestKnob knob;
            knob.SetRange(first, second);
            knob.SetTaper(taper);
            for (const double position : positions)
            {
                const double value = knob.PositionToValue(position);
                EXPECT_NEAR(knob.ValueToPosition(value), position, 1e-9)
                    << "taper " << taper << " on " << first << ".." << second << " at " << position;
            }
        }
    }
    testing::internal::GetCapturedStderr();
}

TEST(KnobTaper, AntilogTapersRefuseBipolarRangesAtEveryConversion)
{
    for (int taper = KnobTaper::Antilog1; taper <= KnobTaper::Antilog3; ++taper)
    {
        TestKnob knob;
        knob.SetRange(-5.0, 5.0);
        testing::internal::CaptureStderr();
        knob.SetTaper(taper); // finding the position under the new taper is one conversion
        const double value = knob.PositionToValue(0.75);
        // The digit is derived from the constant's distance to Antilog1, so these three must stay
        // in sequence.
        const std::string message =
            "Antilog" + std::to_string(taper - KnobTaper::Antilog1 + 1) + " potentiometer can't be bipolar\n";
        // The message comes twice, once from SetTaper and once from PositionToValue; it isn't
        // limited to the first time.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message);
        // The conversion still gives a result, the linear one: -5 + 0.75 * 10 is 2.5.
        EXPECT_DOUBLE_EQ(value, 2.5);
    }
}

TEST(KnobTaper, ValuesOutsideTheRangeLandAtItsEnds)
{
    // Linked knobs are pushed past their ends; the square root of the inverse must not see a negative number.
    for (const int taper :
         {KnobTaper::Square, KnobTaper::SCurve, KnobTaper::Antilog2, KnobTaper::Antilog3, KnobTaper::Attenuverter})
    {
        TestKnob knob;
        knob.SetRange(0.0, 10.0);
        knob.SetTaper(taper);
        // -3 is -0.3 of this range and has no real square root, so the value must be limited
        // before the inverse is taken. The comparison is exact, as the ends must be hit without
        // rounding.
        EXPECT_EQ(knob.ValueToPosition(-3.0), 0.0) << "taper " << taper;
        EXPECT_EQ(knob.ValueToPosition(13.0), 1.0) << "taper " << taper;
    }
}

} // namespace
