#include "gui/knob/test_knob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace VoltariumGUI;

TEST(KnobDrag, TurnsPointsIntoStepsAndKeepsTheRemainder)
{
    TestKnob knob;
    knob.BeginDrag(0, 0);
    knob.Drag(0.0, -10.0, false); // 10 points up: 3 steps of 0.01, 1 point left over
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.03);
    knob.Drag(0.0, -12.0, false); // 1 + 2 points: one more step
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.04);
    knob.Drag(0.0, -14.0, false); // 0 + 2 points: no step yet
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.04);
    knob.Drag(0.0, -16.0, true); // fine mode starts from an empty accumulator: 2 points, no step
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.04);
    knob.Drag(0.0, -17.0, true); // 3 points: one fine step
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.0405);
}

TEST(KnobDrag, TheDominantAxisWinsAndTiesGoVertical)
{
    struct Move
    {
        double x;
        double y;
        double position;
    };
    const Move moves[] = {
        {30.0, 3.0, 0.6},   // 30 right, 3 down: right, up 10 steps
        {27.0, -27.0, 0.7}, // 3 left, 30 up: up
        {-3.0, -24.0, 0.6}, // 30 left, 3 down: left
        {0.0, -27.0, 0.61}, // 3 right, 3 up: a tie counts vertically
        {3.0, -24.0, 0.6},  // 3 right, 3 down: vertically again, down
        {3.0, -24.0, 0.6},  // no movement
    };
    TestKnob knob;
    knob.SetValue(0.5, false);
    knob.BeginDrag(0, 0);
    for (const auto& move : moves)
    {
        knob.Drag(move.x, move.y, false);
        EXPECT_NEAR(knob.GetPosition(), move.position, 1e-12) << move.x << ", " << move.y;
    }
}

TEST(KnobDrag, TellsListenersOfStartChangesAndEnd)
{
    TestKnob knob;
    knob.BeginDrag(5, 5);
    knob.EndDrag(5, 5); // a click without a drag call: no end
    EXPECT_TRUE(knob.events.empty());

    knob.BeginDrag(5, 5);
    knob.Drag(5.0, 5.0, false); // the first call starts the drag even without movement
    EXPECT_EQ(knob.events, (std::vector<std::string>{"started"}));
    knob.Drag(5.0, -1.0, false);
    knob.Drag(5.0, -7.0, false);
    knob.EndDrag(5, -7);
    EXPECT_EQ(knob.events, (std::vector<std::string>{"started", "ended"}));
    EXPECT_EQ(knob.changes.size(), 2u);
    EXPECT_DOUBLE_EQ(knob.changes.back(), 0.04);
    EXPECT_TRUE(knob.IsDragging()); // until the next press
}

TEST(KnobDrag, AKnobStoppedAtItsEndStillReportsEveryStepToItsSource)
{
    TestKnob knob;
    ValueControl neighbour(5.0);
    TestSource source;
    knob.SetMMPCSource(&source);
    source.links[&knob] = {&neighbour};
    source.modifierDown = true;
    knob.SetRange(0.0, 10.0);
    knob.SetValue(9.9, false);

    knob.BeginDrag(0, 0);
    knob.Drag(0.0, -3.0, false); // to the end
    knob.Drag(0.0, -6.0, false); // stopped there: no change of its own
    knob.Drag(0.0, -9.0, false);
    EXPECT_EQ(knob.GetPosition(), 1.0);
    EXPECT_EQ(knob.changes.size(), 1u);
    EXPECT_EQ(neighbour.writes, 3);
    EXPECT_NEAR(neighbour.value, 5.1, 1e-9);
}

} // namespace
