/*
 * Checks that a KnobLinker carries values both ways between two knobs, and that linker and knobs
 * can be destroyed in either order. Each knob writes its own float, so a value that crosses the
 * link shows up in the other knob's variable. The group counts show whether the linker has taken
 * itself out of the knobs.
 */
#include "gui/knob/knob_fixture.h"
#include "gui/knob/knob_linker.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace VoltariumGUI;

struct KnobLinking : testing::Test
{
    KnobLinking()
    {
        first->AttachValue(&firstValue, 0.0, 1.0);
        second->AttachValue(&secondValue, 0.0, 1.0);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    float firstValue = 0.4f;
    float secondValue = 0.9f;
    std::unique_ptr<Knob> first = std::make_unique<Knob>(PlainStyle());
    std::unique_ptr<Knob> second = std::make_unique<Knob>(PlainStyle());
};

TEST_F(KnobLinking, EitherKnobMovesTheOtherUntilTheLinkerGoes)
{
    auto linker = std::make_unique<KnobLinker>(first.get(), second.get());
    EXPECT_TRUE(linker->IsLinked());
    EXPECT_FLOAT_EQ(secondValue, 0.4f); // the second takes the first one's value

    MouseDriver mouse(*second);
    mouse.Down(0, 0);
    // 30 points are ten steps of 0.01, counted from the 0.4 taken over on linking.
    mouse.Drag(30, 0);
    mouse.Up(30, 0);
    EXPECT_FLOAT_EQ(secondValue, 0.5f);
    EXPECT_FLOAT_EQ(firstValue, 0.5f);

    firstValue = 0.2f;
    // Writing the float alone moves nothing; this call reads it, and passing true sends the
    // notification that the link follows.
    first->UpdateFromAutomation(true);
    EXPECT_FLOAT_EQ(secondValue, 0.2f);

    linker.reset();
    first->SetValue(0.7);
    EXPECT_FLOAT_EQ(secondValue, 0.2f);
    EXPECT_EQ(first->GetNumGroups(), 0u);
    EXPECT_EQ(second->GetNumGroups(), 0u);
}

TEST_F(KnobLinking, KnobsMayDieBeforeTheLinkerInAnyOrder)
{
    enum Order
    {
        firstDies,
        secondDies,
        bothDie
    };
    for (const Order order : {firstDies, secondDies, bothDie})
    {
        auto a = std::make_unique<Knob>(PlainStyle());
        auto b = std::make_unique<Knob>(PlainStyle());
        // With bothDie this points to a knob that is destroyed below, so each later use is guarded
        // by the order.
        Knob* survivor = order == firstDies ? b.get() : a.get();
        {
            // The inner scope ends the linker before the survivor's groups are counted.
            KnobLinker linker(a.get(), b.get());
            if (order != secondDies)
                a.reset();
            if (order != firstDies)
                b.reset();
            EXPECT_FALSE(linker.IsLinked());
            if (order != bothDie)
                survivor->SetValue(0.3); // the linker must not reach for the dead knob
        }
        if (order != bothDie)
        {
            EXPECT_EQ(survivor->GetNumGroups(), 0u);
            EXPECT_DOUBLE_EQ(survivor->GetValue(), 0.3);
        }
    }
}

TEST_F(KnobLinking, AMissingKnobLinksNothing)
{
    testing::internal::CaptureStderr();
    {
        KnobLinker linker(first.get(), nullptr);
        EXPECT_FALSE(linker.IsLinked());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "KnobLinker::KnobLinker: missing argument\n");
    EXPECT_EQ(first->GetNumGroups(), 0u);
    EXPECT_FLOAT_EQ(secondValue, 0.9f);
}

} // namespace
