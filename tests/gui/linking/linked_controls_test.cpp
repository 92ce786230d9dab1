/*
 * Checks how a continuous change, a single set or a reset of one control carries over to the
 * controls linked with it. The panel source holds the links and the modifier state; a control
 * announces a start and then each new value, and while the modifier is down the neighbours shift
 * from the values they had at the start. An update therefore needs a start from the same control
 * before it. The last test covers the id that tells controls of one source apart.
 */
#include "gui/knob/test_knob.h"
#include "gui/sketch/sketch_control.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace VoltariumGUI;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Three filters side by side; the cutoff knob of the middle one is linked to its neighbours'.
struct ThreeFilters : testing::Test
{
    ThreeFilters()
    {
        for (TestKnob* knob : {&left, &middle, &right})
        {
            knob->SetRange(-5.0, 5.0);
            knob->SetMMPCSource(&panel);
        }
        left.SetValue(-2.0, false);
        middle.SetValue(0.0, false);
        right.SetValue(3.0, false);
        // The empty slot sits between two real neighbours, so a walk over the links has to skip
        // null and still reach the right knob.
        panel.links[&middle] = {&left, nullptr, &right};
    }

    // One normal step is 0.1 V on -5..5; three points make a step.
    void DragMiddleUpBy(double volts) { middle.Drag(0.0, lastY -= volts * 30.0, false); }

    // Declared before the knobs and so destroyed after them: they are given its address.
    TestSource panel;
    TestKnob left;
    TestKnob middle;
    TestKnob right;
    // Carried from drag to drag, so the moves add up: 1.0 V brings it to -30, a further 0.5 V to
    // -45. It starts at 0 to match BeginDrag(0, 0).
    double lastY = 0.0;
};

TEST_F(ThreeFilters, NeighboursFollowByTheSameOffsetWhileTheModifierIsHeld)
{
    panel.modifierDown = true;
    middle.BeginDrag(0, 0);
    DragMiddleUpBy(1.0);
    EXPECT_NEAR(middle.GetValue(), 1.0, 1e-9);
    EXPECT_NEAR(left.GetValue(), -1.0, 1e-9);
    EXPECT_NEAR(right.GetValue(), 4.0, 1e-9);

    panel.modifierDown = false; // released: back to where they started at the next step
    DragMiddleUpBy(0.5);
    EXPECT_NEAR(left.GetValue(), -2.0, 1e-9);
    EXPECT_NEAR(right.GetValue(), 3.0, 1e-9);

    panel.modifierDown = true; // held again: the offset from their start values once more
    DragMiddleUpBy(0.5);
    // The step made while the modifier was up counts too: middle went from 0 to 2, so left becomes
    // -2 + 2 = 0.
    EXPECT_NEAR(middle.GetValue(), 2.0, 1e-9);
    EXPECT_NEAR(left.GetValue(), 0.0, 1e-9);
    EXPECT_NEAR(right.GetValue(), 5.0, 1e-9); // 3 + 2 is the end of its range

    DragMiddleUpBy(0.5);
    EXPECT_NEAR(right.GetValue(), 5.0, 1e-9); // clamps through its taper
}

// A reset passes on the value, not the offset. Middle falls by 2, which as an offset would put
// left at -4 and right at 1.
TEST_F(ThreeFilters, AResetSetsTheNeighboursToTheSameValue)
{
    middle.SetValue(2.0, false);
    middle.SetKnobDefaultValue(0.0);
    panel.modifierDown = true;
    middle.ResetToDefault();
    EXPECT_EQ(middle.GetValue(), 0.0);
    EXPECT_EQ(left.GetValue(), 0.0);
    EXPECT_EQ(right.GetValue(), 0.0);
}

TEST(LinkedControls, WithoutTheModifierNeighboursAreOnlyReadOnceAtTheStart)
{
    TestSource panel;
    TestKnob dragged;
    ValueControl neighbour(1.0);
    dragged.SetMMPCSource(&panel);
    panel.links[&dragged] = {&neighbour};

    dragged.BeginDrag(0, 0);
    for (int y = -3; y >= -30; y -= 3)
    {
        dragged.Drag(0.0, y, false);
    }
    // With the modifier up this writes to no neighbour, and the dragged knob itself keeps the 0.1
    // from its ten moves.
    dragged.MMPCSetValue(0.5);
    EXPECT_DOUBLE_EQ(dragged.GetValue(), 0.1);
    EXPECT_EQ(neighbour.reads, 1);
    EXPECT_EQ(neighbour.writes, 0);
}

TEST(LinkedControls, AnUpdateWithoutAStartReportsItAndStartsThere)
{
    TestSource panel;
    ValueControl dragged(1.0);
    ValueControl neighbour(4.0);
    dragged.SetMMPCSource(&panel);
    panel.links[&dragged] = {&neighbour};
    panel.modifierDown = true;

    CaptureStderr();
    dragged.UpdateContinuous(1.5);
    EXPECT_EQ(GetCapturedStderr(), "Error in MMPCSource::UpdateContinuous: function was called without previous "
                                   "MmpcSource::StartContinuous.\n");
    // The missing start is made up from the control's value before the update: 1.5 - 1.0 = 0.5,
    // and 4.0 + 0.5 = 4.5.
    EXPECT_DOUBLE_EQ(neighbour.value, 4.5);

    // A press on another control of the panel starts over.
    ValueControl other(0.0);
    other.SetMMPCSource(&panel);
    other.StartContinuous();
    CaptureStderr();
    dragged.UpdateContinuous(2.0);
    EXPECT_FALSE(GetCapturedStderr().empty());
}

TEST(LinkedControls, AControlWithoutASourceTakesPartInNothing)
{
    ValueControl alone(1.0);
    alone.StartContinuous();
    alone.UpdateContinuous(2.0);
    alone.MMPCSetValue(3.0);
    EXPECT_EQ(alone.reads, 0);
    EXPECT_EQ(alone.writes, 0);
}

// A definition knob: a knob made from a GUI definition record.
class DefinitionKnob : public TestKnob, public SketchControl
{
public:
    std::string GetTypeName() override { return "knob"; }
};

// Index 0 gives the bare record name; another index is appended after a colon, which keeps
// repeated records distinct.
TEST(LinkedControls, DefinitionControlsAreIdentifiedByTheirRecord)
{
    DefinitionKnob knob;
    knob.SetDefinition("cutoff", "3x-knob-modern", "inCutoff", 0, {});
    EXPECT_EQ(knob.MMPCGetControlId(), "cutoff");
    knob.SetDefinition("cutoff", "3x-knob-modern", "inCutoff", 2, {});
    EXPECT_EQ(knob.MMPCGetControlId(), "cutoff:2");

    TestKnob plain;
    CaptureStderr();
    EXPECT_EQ(plain.MMPCGetControlId(), "!!unknown!!");
    EXPECT_EQ(GetCapturedStderr(),
              "Error in MMPCControl::MMPCGetControlId: control is not a SketchControl. Override this function to "
              "return a unique id for this control within a MMPCSource. If you override this, don't return a random "
              "id. The same control in different sources must have the same id (e.g. the Cutoff knob in all "
              "MyFilter objects must all be called \"cutoff\", but no other MMPCControl in MyFilter must have that "
              "id).\n");
}

} // namespace
