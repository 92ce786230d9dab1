#include "gui/knob/test_knob.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace VoltariumGUI;

class CountingListener : public KnobListener
{
public:
    void KnobValueChanged(KnobBase* /*knob*/, double /*value*/) override { ++changes; }
    int changes = 0;
};

// Takes itself out of the knob when told, as a panel closing a view would.
class LeavingListener : public KnobListener
{
public:
    void KnobValueChanged(KnobBase* knob, double /*value*/) override
    {
        ++changes;
        knob->RemoveKnobListener(this);
    }
    int changes = 0;
};

TEST(KnobListeners, EitherSideMayGoFirst)
{
    auto knob = std::make_unique<TestKnob>();
    auto listener = std::make_unique<CountingListener>();
    knob->AddKnobListener(listener.get());
    knob->AddKnobListener(listener.get());
    knob->SetValue(0.5);
    EXPECT_EQ(listener->changes, 1);
    EXPECT_EQ(knob->changes.size(), 1u); // the knob hears itself

    listener.reset();
    knob->SetValue(0.7); // would touch the destroyed listener if it were still registered
    EXPECT_EQ(knob->changes.size(), 2u);

    auto second = std::make_unique<CountingListener>();
    knob->AddKnobListener(second.get());
    knob.reset();
    second.reset(); // would touch the destroyed knob if it were still registered
}

TEST(KnobListeners, AKnobCanFollowAnotherKnob)
{
    auto follower = std::make_unique<TestKnob>();
    {
        TestKnob leader;
        leader.AddKnobListener(follower.get());
        leader.SetValue(0.25);
        EXPECT_EQ(follower->changes, (std::vector<double>{0.25}));
    }
    follower->SetValue(0.5);
    EXPECT_EQ(follower->changes.size(), 2u);
}

TEST(KnobListeners, AListenerMayLeaveWhileBeingTold)
{
    TestKnob knob;
    LeavingListener leaving;
    CountingListener staying;
    knob.AddKnobListener(&leaving);
    knob.AddKnobListener(&staying);
    knob.SetValue(0.3);
    knob.SetValue(0.6);
    EXPECT_EQ(leaving.changes, 1);
    EXPECT_EQ(staying.changes, 2);
}

} // namespace
