/*
 * Checks how often a script's onTimer runs when ticks come early, late or nested, without any real
 * waiting. The first tests feed chosen times straight to a TimerSchedule; the others call
 * timerCallback() on a component whose clock reads fakeNow and count the calls in the Lua global
 * ticks. The schedule carries its last tick and its lag from one tick to the next, so the steps
 * within a test depend on their order.
 */
#include "component_fixture.h"

#include "lua_host/gui/component/timer_schedule.h"

namespace
{

constexpr double kDefaultInterval = 1000.0 / 30.0;

TEST(TimerScheduleTest, LateTicksCatchUpAtMostThreeIntervalsAndKeepTheRestAsLag)
{
    struct Case
    {
        double lateBy;
        int calls;
        double lag;
    };
    // Each case is one tick, measured from the first due moment, 1000 + 33.33 ms. At 40 ms late
    // the due call and one whole interval more give 2 calls, with 40 - 33.33 = 6.67 ms left over.
    // At 200 ms late the cap allows 1 + 3 calls, and 200 - 100 = 100 ms stay as lag.
    const Case cases[] = {
        {-0.5, 0, 0.0},   {0.0, 1, 0.0},     {10.0, 1, 10.0}, {40.0, 2, 40.0 - kDefaultInterval},
        {120.0, 4, 20.0}, {200.0, 4, 100.0},
    };
    for (const auto& c : cases)
    {
        orx::TimerSchedule schedule;
        schedule.Restart(kDefaultInterval, 1000.0);
        EXPECT_EQ(schedule.TakeDueCalls(1000.0 + kDefaultInterval + c.lateBy), c.calls) << c.lateBy;
        EXPECT_NEAR(schedule.Lag(), c.lag, 1e-9) << c.lateBy;
    }
}

TEST(TimerScheduleTest, LagIsMadeUpOverTheFollowingTicks)
{
    orx::TimerSchedule schedule;
    schedule.Restart(kDefaultInterval, 0.0);
    double now = kDefaultInterval + 200.0;
    EXPECT_EQ(schedule.TakeDueCalls(now), 4);
    now += 10.0;
    // The 100 ms of lag and the 10 ms since make 110 ms: three intervals are called and 10 ms
    // remain.
    EXPECT_EQ(schedule.TakeDueCalls(now), 3);
    EXPECT_NEAR(schedule.Lag(), 10.0, 1e-9);
    // The 10 ms of lag left bring the next call forward by as much.
    EXPECT_EQ(schedule.TakeDueCalls(now + 10.0), 0);
    // A tick that calls nothing uses up no lag: 10 + 23.33 ms make exactly one interval.
    now += kDefaultInterval - 10.0;
    EXPECT_EQ(schedule.TakeDueCalls(now), 1);
    EXPECT_NEAR(schedule.Lag(), 0.0, 1e-9);

    // Stopped or restarted: nothing is due until a whole new interval has passed.
    schedule.Restart(0.0, now);
    EXPECT_EQ(schedule.TakeDueCalls(now + 1000.0), 0);
    schedule.Restart(-1.0, now);
    EXPECT_EQ(schedule.TakeDueCalls(now + 1000.0), 0);
    schedule.Restart(20.0, now);
    EXPECT_EQ(schedule.TakeDueCalls(now + 19.0), 0);
    EXPECT_EQ(schedule.TakeDueCalls(now + 20.0), 1);
}

// At namespace scope because the lambdas that read or move it capture nothing; one of them has to
// convert to a plain lua_CFunction.
double fakeNow = 0.0;

class LuaComponentTimerTest : public kx4::testing::LuaComponentFixture
{
protected:
    LuaComponentTimerTest()
    {
        Run("ticks = 0");
        component = Make();
        // The fake clock is in place and reads 1000 before the interval is set, so a schedule
        // begun there starts on fake time.
        component->SetClock([] { return fakeNow; });
        fakeNow = 1000.0;
        component->SetTimerInterval(kDefaultInterval);
    }

    // Ticks that long after the next due moment (before it when negative). Lag brings that moment
    // forward: with 20 ms of lag it is the last tick + 13.33 ms.
    void TickLateBy(double milliseconds)
    {
        fakeNow = component->GetTimerSchedule().LastTick() - component->GetTimerSchedule().Lag() +
                  component->GetTimerInterval() + milliseconds;
        component->timerCallback();
    }

    std::unique_ptr<orx::LuaComponent> component;
};

TEST_F(LuaComponentTimerTest, CallsOnTimerAsOftenAsTheScheduleSaysEvenWhenDefinedLater)
{
    TickLateBy(120.0); // no onTimer yet: nothing to call, no harm
    Run("function callbacks.onTimer() ticks = ticks + 1 end");
    TickLateBy(120.0);
    EXPECT_EQ(Eval("ticks"), "4");
    EXPECT_NEAR(component->GetTimerSchedule().Lag(), 20.0, 1e-9);
    TickLateBy(-1.0);
    EXPECT_EQ(Eval("ticks"), "4");
    TickLateBy(0.0);
    EXPECT_EQ(Eval("ticks"), "5");

    component->SetTimerInterval(-1.0);
    fakeNow += 10000.0;
    component->timerCallback();
    EXPECT_EQ(Eval("ticks"), "5");
}

TEST_F(LuaComponentTimerTest, ErrorsArePrintedAndTheTickGoesOn)
{
    // Level 0 keeps the chunk position out of the message, so the output can be compared exactly.
    Run("function callbacks.onTimer() ticks = ticks + 1; error('late', 0) end");
    testing::internal::CaptureStdout();
    TickLateBy(200.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "late\nlate\nlate\nlate\n");
    EXPECT_EQ(Eval("ticks"), "4");
    EXPECT_FALSE(component->IsInEvent());
}

TEST_F(LuaComponentTimerTest, NoCallsWhileAModalDialogRunsOrAnEarlierTickIsStillInside)
{
    Run("function callbacks.onTimer() ticks = ticks + 1 end");
    juce::DialogWindow dialog("dialog", juce::Colours::black, true, false);
    // The dialog lives on this test's stack, so the pointer to it is cleared again below.
    component->SetModalWindow(&dialog);
    TickLateBy(0.0);
    EXPECT_EQ(Eval("ticks"), "0");
    component->SetModalWindow(nullptr);

    // A tick that arrives while onTimer runs (a script's nested loop keeps the timer going) calls nothing.
    lua_pushlightuserdata(L, component.get());
    lua_pushcclosure(
        L,
        [](lua_State* state) {
            // A whole second on, calls would be due by time alone; only the tick still running
            // holds them back.
            fakeNow += 1000.0;
            static_cast<orx::LuaComponent*>(lua_touserdata(state, lua_upvalueindex(1)))->timerCallback();
            return 0;
        },
        1);
    lua_setglobal(L, "nestedTick");
    Run("function callbacks.onTimer() ticks = ticks + 1; if ticks == 1 then nestedTick() end end");
    TickLateBy(0.0);
    EXPECT_EQ(Eval("ticks"), "1");
    TickLateBy(0.0);
    EXPECT_EQ(Eval("ticks"), "2");
}

TEST_F(LuaComponentTimerTest, FitToScreenRequestShrinksTheComponentToItsDisplayAtTheNextTick)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const auto area = display->userArea;
    component->SetScaleFactor(2.0f);
    component->setSize(area.getWidth() * 4, 100);
    component->RequestFitToScreen();
    // The fake clock has not moved, so no onTimer call is due: the tick itself serves the request.
    component->timerCallback();
    EXPECT_FALSE(component->IsFitToScreenRequested());
    // The limit applies to the scaled size: at scale 2, an area 1280 wide leaves a width of 640.
    // The other side keeps its length.
    EXPECT_EQ(component->getWidth(), area.getWidth() / 2);
    EXPECT_EQ(component->getHeight(), 100);

    component->setSize(100, area.getHeight() * 4);
    component->RequestFitToScreen();
    component->timerCallback();
    EXPECT_EQ(component->getWidth(), 100);
    EXPECT_EQ(component->getHeight(), (area.getHeight() - 50) / 2);
}

TEST_F(LuaComponentTimerTest, OnlyTheFirstComponentOfAStateTicks)
{
    auto second = Make();
    EXPECT_TRUE(component->isTimerRunning());
    EXPECT_FALSE(second->isTimerRunning());
    // The component looks at its clock every 10 ms, more often than the script's interval of 33.33
    // ms.
    EXPECT_EQ(component->getTimerInterval(), 10);
}

} // namespace
