/*
 * Drives a real Knob with synthesized mouse events and checks what reaches the attached float, the
 * update group and the undo list. The fixture ties one knob to one variable and one engine, so a
 * press, drag and release can be judged from those two. The last test has no mouse or engine: it
 * changes the variable first and lets the knob follow.
 */
#include "gui/knob/knob_fixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace VoltariumGUI;
using Events = std::vector<std::string>;
using Labels = std::vector<std::string>;

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;

struct KnobGesture : testing::Test
{
    KnobGesture()
    {
        knob.AttachValue(&variable, 0.0, 1.0);
        knob.SetUndoRedoManager(&engine);
    }

    // The order matters: JUCE must be up before the knob exists, and the knob keeps pointers to
    // the engine and the variable, so it is declared after them and destroyed before them.
    juce::ScopedJuceInitialiser_GUI gui;
    FakePatchEngine engine;
    float variable = 0.5f;
    Knob knob{PlainStyle()};
    MouseDriver mouse{knob};
};

TEST_F(KnobGesture, ADragWritesTheVariableAndIsOneUndoCommandWithAGesture)
{
    GroupLog log(knob);
    mouse.Down(10, 10);
    mouse.Drag(20, 10); // 10 points right: 3 steps
    mouse.Drag(40, 10); // 20 more, with the point left over: 7 steps
    // 30 points at 3 points a step make ten steps of 0.01, however the drag is split into events.
    EXPECT_FLOAT_EQ(variable, 0.6f);
    mouse.Up(40, 10);

    EXPECT_EQ(log.events, (Events{"begin", "change", "change", "end"}));
    EXPECT_EQ(engine.GetUndoItemList(), Labels{Knob::kUndoLabel});
    engine.Undo();
    EXPECT_TRUE(engine.HasRedoItems());
}

TEST_F(KnobGesture, ShiftOrCtrlDragsInFineSteps)
{
    for (const juce::ModifierKeys fine : {juce::ModifierKeys(kLeft.getRawFlags() | juce::ModifierKeys::shiftModifier),
                                          juce::ModifierKeys(kLeft.getRawFlags() | juce::ModifierKeys::ctrlModifier)})
    {
        variable = 0.5f;
        // Pulls the reset value into the knob without notifying anyone; the first pass leaves it
        // at 0.515.
        knob.UpdateFromAutomation(false);
        mouse.Down(0, 0);
        mouse.Drag(0, -30, fine); // 10 fine steps of 0.0005
        EXPECT_NEAR(variable, 0.505f, 1e-6);
        mouse.Drag(0, -32, kLeft); // back to normal steps from an empty accumulator: 2 points, no step
        EXPECT_NEAR(variable, 0.505f, 1e-6);
        // The 2 points held over and these 3 make 5: one step of 0.01, with 2 points left.
        mouse.Drag(0, -35, kLeft);
        EXPECT_NEAR(variable, 0.515f, 1e-6);
        mouse.Up(0, -35);
    }
}

TEST_F(KnobGesture, AGestureThatEndsWhereItBeganLeavesNoUndoCommand)
{
    mouse.Down(0, 0);
    mouse.Drag(30, 0);
    mouse.Drag(0, 0);
    mouse.Up(0, 0);
    EXPECT_FLOAT_EQ(variable, 0.5f);
    EXPECT_FALSE(engine.HasUndoItems());

    mouse.Down(0, 0); // a plain click
    mouse.Up(0, 0);
    EXPECT_FALSE(engine.HasUndoItems());
}

TEST_F(KnobGesture, ADoublePressResetsToTheDefaultAsOneCommand)
{
    // The third argument sets the default, which the fixture's AttachValue call leaves out.
    knob.SetRange(0.0, 1.0, 0.25);
    mouse.DoubleClick(5, 5);
    EXPECT_FLOAT_EQ(variable, 0.25f);
    EXPECT_EQ(engine.GetUndoItemList(), Labels{Knob::kUndoLabel});

    mouse.DoubleClick(5, 5); // already at the default
    EXPECT_EQ(engine.GetUndoItemList(), Labels{Knob::kUndoLabel});
}

TEST_F(KnobGesture, ADoublePressWithoutADefaultChangesNothing)
{
    mouse.DoubleClick(5, 5);
    EXPECT_FLOAT_EQ(variable, 0.5f);
    EXPECT_FALSE(engine.HasUndoItems());
}

TEST_F(KnobGesture, TheWheelLeavesTheKnobAlone)
{
    juce::MouseWheelDetails wheel{0.0f, 1.0f, false, false, false};
    knob.mouseWheelMove(mouse.Event(5, 5, {}, false), wheel);
    EXPECT_FLOAT_EQ(variable, 0.5f);
    EXPECT_FALSE(engine.HasUndoItems());
}

TEST_F(KnobGesture, WithoutAnUndoManagerItOnlyChangesTheValue)
{
    knob.SetUndoRedoManager(nullptr);
    mouse.Down(0, 0);
    mouse.Drag(30, 0);
    mouse.Up(30, 0);
    EXPECT_FLOAT_EQ(variable, 0.6f);
    EXPECT_FALSE(engine.HasUndoItems());
}

TEST(KnobAutomation, FollowsTheVariableWithoutEchoingIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    float variable = 2.0f;
    Knob knob(PlainStyle());
    knob.AttachValue(&variable, 0.0, 10.0);
    EXPECT_DOUBLE_EQ(knob.GetValue(), 2.0);
    GroupLog log(knob);

    knob.UpdateFromAutomation(false); // unchanged: nothing at all
    variable = 7.5f;
    knob.UpdateFromAutomation(false);
    EXPECT_DOUBLE_EQ(knob.GetValue(), 7.5);
    EXPECT_TRUE(log.events.empty());

    variable = 4.0f;
    knob.UpdateFromAutomation(true);
    EXPECT_EQ(log.events, Events{"change"});

    // An unattached knob would keep its position of 0.4 here; an attached one reads the variable
    // again, and 4 of 5 is 0.8.
    knob.SetRange(0.0, 5.0); // the variable is shown in the new range
    EXPECT_DOUBLE_EQ(knob.GetPosition(), 0.8);
    EXPECT_EQ(knob.GetAutomatedValue(), &variable);
}

} // namespace
