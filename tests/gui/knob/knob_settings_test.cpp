/*
 * Checks the settings of a knob without a window or a mouse: range, taper, quantisation step,
 * increments, drag length and default value. TestKnob counts repaints and logs the values it hears
 * about, which separates a silent move from one that is announced. Refused settings report on
 * stderr, so those tests capture it and compare the text as well as the setting that remains.
 */
#include "gui/knob/knob_taper.h"

#include "gui/knob/test_knob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace VoltariumGUI;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(KnobSettings, ARangeFromHighToLowRunsBackwards)
{
    TestKnob knob;
    knob.SetRange(5.0, -5.0);
    EXPECT_EQ(knob.GetMinimum(), -5.0);
    EXPECT_EQ(knob.GetMaximum(), 5.0);
    EXPECT_TRUE(knob.IsReversed());
    EXPECT_EQ(knob.PositionToValue(0.0), 5.0);
    EXPECT_EQ(knob.PositionToValue(1.0), -5.0);
    // Measured from the high end: (5 - 2.5) / 10 is 0.25.
    EXPECT_EQ(knob.ValueToPosition(2.5), 0.25);
}

TEST(KnobSettings, ANewRangeKeepsThePositionAndANewTaperKeepsTheValue)
{
    TestKnob knob;
    knob.SetRange(0.0, 10.0);
    knob.SetValue(4.0, false);
    knob.SetRange(-5.0, 5.0);
    // The position is what survives: 0.4 of the way from -5 to 5 is -1.
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.4);
    EXPECT_DOUBLE_EQ(knob.GetValue(), -1.0);

    // The tapers are applied one after another to the same knob, so an error in one conversion
    // would carry on into the next. Each one has to find a new position for -1.
    for (const int taper : {KnobTaper::Square, KnobTaper::SCurve, KnobTaper::Attenuverter, KnobTaper::Linear,
                            KnobTaper::Attenuverter, KnobTaper::Square})
    {
        knob.SetTaper(taper);
        EXPECT_NEAR(knob.GetValue(), -1.0, 1e-12) << "taper " << taper;
    }
    EXPECT_EQ(knob.repaints, 1); // only the SetValue moved it visibly
}

TEST(KnobSettings, SettingTheCurrentValueChangesNothing)
{
    TestKnob knob;
    knob.SetRange(0.0, 10.0);
    knob.SetValue(3.0, true);
    ASSERT_EQ(knob.repaints, 1);
    ASSERT_EQ(knob.changes.size(), 1u);

    knob.SetValue(3.0, true);
    // Sends the value through the position and back; the result must still count as unchanged.
    knob.SetValue(knob.PositionToValue(knob.GetPosition()), true);
    EXPECT_EQ(knob.repaints, 1);
    EXPECT_EQ(knob.changes.size(), 1u);

    knob.SetValue(7.0, false); // moves and repaints, tells nobody
    EXPECT_EQ(knob.repaints, 2);
    EXPECT_EQ(knob.changes.size(), 1u);
}

TEST(KnobSettings, QuantisationSnapsTheReportedValueOnly)
{
    TestKnob knob;
    // The step also becomes both increments, so a fine drag can't move by less than one step.
    knob.SetKnobQuantizationStep(0.5);
    EXPECT_EQ(knob.GetNormalIncrement(), 0.5);
    EXPECT_EQ(knob.GetFineIncrement(), 0.5);

    // 0.74 / 0.5 is 1.48 and rounds to one step, while 0.75 / 0.5 is 1.5 and rounds up to two. The
    // position keeps the unrounded value each time.
    knob.SetValue(0.74, false);
    EXPECT_EQ(knob.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.74);
    knob.SetValue(0.75, false);
    EXPECT_EQ(knob.GetValue(), 1.0); // halves away from zero
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.75);

    // Snapped values stay inside the range.
    TestKnob narrow;
    narrow.SetRange(0.0, 1.3);
    narrow.SetKnobQuantizationStep(0.5);
    // 1.3 / 0.5 is 2.6, which would round to three steps or 1.5, so the result is held at the
    // maximum.
    narrow.SetValue(1.3, false);
    EXPECT_EQ(narrow.GetValue(), 1.3);
}

TEST(KnobSettings, RefusedQuantisationStepsClearTheStepAndKeepTheIncrements)
{
    // NaN compares false with everything, so a bare test for less than zero would let it through.
    for (const double step : {-0.5, std::nan("")})
    {
        TestKnob knob;
        knob.SetKnobQuantizationStep(0.25);
        CaptureStderr();
        knob.SetKnobQuantizationStep(step);
        const std::string message = GetCapturedStderr();
        // Only the start of the message is compared, because the text printed for NaN differs
        // between platforms.
        EXPECT_EQ(message.rfind("KnobBase::SetKnobQuantizationStep called with a negative step length: ", 0), 0u)
            << message;
        EXPECT_EQ(knob.GetQuantizationStep(), 0.0);
        // The refused call switches snapping off but leaves the increment from the accepted call
        // before it.
        EXPECT_EQ(knob.GetNormalIncrement(), 0.25);
    }
}

// One call with the increments it must leave behind and the exact text it must print, empty if
// accepted.
struct IncrementCase
{
    double normal;
    double fine;
    double expectedNormal;
    double expectedFine;
    const char* messages;
};

TEST(KnobSettings, IncrementsAreCheckedInOrderAndKeepTheDragLength)
{
    // A fine increment of 0 asks for a twentieth of the normal one, 0.001 for 0.02, and a refused
    // one gets the same. The normal value is settled first: 1.5 is replaced by 0.01, and only then
    // is 0.1 found too large beside it, hence two messages.
    const IncrementCase cases[] = {
        {0.02, 0.0, 0.02, 0.001, ""},
        {0.02, 0.02, 0.02, 0.02, ""},
        {0.02, 0.05, 0.02, 0.001,
         "KnobBase::SetKnobIncrement called with fine-tune larger than normal: 0.050000 vs 0.020000\n"},
        {0.02, -0.1, 0.02, 0.001, "KnobBase::SetKnobIncrement called with invalid fine-tune value: -0.100000\n"},
        {1.5, 0.1, 0.01, 0.0005,
         "KnobBase::SetKnobIncrement called with invalid value: 1.500000\n"
         "KnobBase::SetKnobIncrement called with fine-tune larger than normal: 0.100000 vs 0.010000\n"},
        {0.0, 0.0, 0.01, 0.0005, "KnobBase::SetKnobIncrement called with invalid value: 0.000000\n"},
    };
    for (const auto& c : cases)
    {
        TestKnob knob;
        CaptureStderr();
        knob.SetKnobIncrement(c.normal, c.fine);
        EXPECT_EQ(GetCapturedStderr(), c.messages) << c.normal << ", " << c.fine;
        EXPECT_DOUBLE_EQ(knob.GetNormalIncrement(), c.expectedNormal);
        EXPECT_DOUBLE_EQ(knob.GetFineIncrement(), c.expectedFine);
        // Still 300 points for the whole travel.
        EXPECT_DOUBLE_EQ(knob.GetPointsPerStep() / knob.GetNormalIncrement(), 300.0);
    }
}

TEST(KnobSettings, IncrementsInValueUnitsAreDividedByTheRange)
{
    TestKnob knob;
    knob.SetRange(-5.0, 5.0);
    // The range is 10 wide, so 0.1 in value units is 0.01 of the travel.
    knob.SetKnobIncrementInValueUnits(0.1, 0.01);
    EXPECT_DOUBLE_EQ(knob.GetNormalIncrement(), 0.01);
    EXPECT_DOUBLE_EQ(knob.GetFineIncrement(), 0.001);
}

TEST(KnobSettings, DragLengthFallsBackTo300Points)
{
    TestKnob knob;
    knob.SetKnobDragLength(450);
    EXPECT_DOUBLE_EQ(knob.GetPointsPerStep(), 4.5);

    CaptureStderr();
    knob.SetKnobDragLength(0);
    EXPECT_EQ(GetCapturedStderr(), "KnobBase::SetKnobDragLength: invalid length (0 points)\n");
    // 300 points times 0.01 is 3; the 450 set before is not kept.
    EXPECT_DOUBLE_EQ(knob.GetPointsPerStep(), 3.0);
}

TEST(KnobSettings, ResetReturnsToTheDefaultOnlyWhenOneIsSet)
{
    TestKnob knob;
    knob.SetRange(-5.0, 5.0);
    knob.SetValue(2.0, false);
    knob.ResetToDefault();
    EXPECT_DOUBLE_EQ(knob.GetValue(), 2.0);
    EXPECT_TRUE(knob.changes.empty());

    knob.SetKnobDefaultValue(0.0);
    knob.ResetToDefault();
    EXPECT_DOUBLE_EQ(knob.GetValue(), 0.0);
    // The single entry comes from the reset, so setting the default told nobody.
    EXPECT_EQ(knob.changes.size(), 1u);
}

} // namespace
