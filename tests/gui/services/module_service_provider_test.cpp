#include "gui/services/module_service_provider.h"

#include "gui/services/control_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace VoltariumGUI
{
namespace
{

using Log = std::vector<std::string>;

class RecordingTimer : public ControlTimer
{
public:
    RecordingTimer(Log& log, std::string name) : _log(log), _name(std::move(name)) {}
    void ControlTimerTick() override
    {
        _log.push_back(_name);
        if (onTick)
        {
            onTick();
        }
    }
    std::function<void()> onTick;

private:
    Log& _log;
    std::string _name;
};

/** Runs the framework's message loop until done() or two seconds have passed; answers done(). */
bool RunMessageLoopUntil(const std::function<bool()>& done)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 2000;
    while (!done() && juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return done();
}

/** Runs the message loop for at least `ticks` more ticks of the provider, seen through a timer of its own. */
void RunTicks(ModuleServiceProvider& provider, int ticks)
{
    Log log;
    RecordingTimer counter(log, "counter");
    provider.AddControlTimer(&counter);
    EXPECT_TRUE(RunMessageLoopUntil([&] { return static_cast<int>(log.size()) >= ticks; }));
    ControlTimer* const done[] = {&counter};
    provider.RemoveControlTimers(done);
}

class ModuleServiceProviderTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    Log log;
};

// Ticks are driven by calling the timer callback directly unless a test is about the message loop.

TEST_F(ModuleServiceProviderTest, TicksTimersInRegistrationOrderThenRunsTasksInPostingOrder)
{
    ModuleServiceProvider provider;
    RecordingTimer a(log, "a"), panel(log, "panel"), b(log, "b");
    provider.AddControlTimer(&a);
    provider.AddControlTimer(&panel);
    provider.AddControlTimer(&b);
    provider.AddControlTimer(&panel); // a panel may register its own tick twice
    provider.PostTask([&] { log.push_back("task A"); }, false);
    provider.PostTask([&] { log.push_back("task B"); }, false);

    provider.timerCallback();
    EXPECT_EQ(log, (Log{"a", "panel", "b", "panel", "task A", "task B"}));

    // Both entries of an unregistered panel go; the others keep their order. Tasks ran once.
    log.clear();
    ControlTimer* const panelTimers[] = {&panel};
    provider.RemoveControlTimers(panelTimers);
    provider.timerCallback();
    EXPECT_EQ(log, (Log{"a", "b"}));
}

TEST_F(ModuleServiceProviderTest, AFailingTickOrTaskStaysInsideTheTimerCallback)
{
    ModuleServiceProvider provider;
    RecordingTimer failing(log, "failing"), after(log, "after");
    failing.onTick = [] { throw std::runtime_error("bad formatter"); };
    provider.AddControlTimer(&failing);
    provider.AddControlTimer(&after);
    provider.PostTask([] { throw std::runtime_error("bad task"); }, false);
    provider.PostTask([&] { log.push_back("task"); }, false);

    EXPECT_NO_THROW(provider.timerCallback());
    EXPECT_EQ(log, (Log{"failing", "after", "task"}));
}

TEST_F(ModuleServiceProviderTest, RunsATaskAtOnceOnlyWhenAskedToOnTheMessageThread)
{
    ModuleServiceProvider provider;
    provider.PostTask([&] { log.push_back("now"); }, true);
    EXPECT_EQ(log, Log{"now"});

    provider.PostTask([&] { log.push_back("later"); }, false);
    std::atomic<bool> onMessageThread{false};
    std::thread poster([&] {
        provider.PostTask(
            [&] {
                onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                log.push_back("from another thread");
            },
            true);
    });
    poster.join();
    EXPECT_EQ(log, Log{"now"});

    // The provider's own timer drives the queue.
    ASSERT_TRUE(RunMessageLoopUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log, (Log{"now", "later", "from another thread"}));
    EXPECT_TRUE(onMessageThread);
}

TEST_F(ModuleServiceProviderTest, ATaskPostedByARunningTaskRunsOnceAtALaterTick)
{
    ModuleServiceProvider provider;
    provider.PostTask(
        [&] {
            log.push_back("outer");
            provider.PostTask([&] { log.push_back("queued by outer"); }, false);
            provider.PostTask([&] { log.push_back("run by outer"); }, true);
        },
        false);
    provider.timerCallback();
    EXPECT_EQ(log, (Log{"outer", "run by outer"}));
    provider.timerCallback();
    provider.timerCallback();
    EXPECT_EQ(log, (Log{"outer", "run by outer", "queued by outer"}));
}

TEST_F(ModuleServiceProviderTest, ATimerUnregisteredDuringATickIsNotTickedInIt)
{
    ModuleServiceProvider provider;
    RecordingTimer a(log, "a"), b(log, "b"), c(log, "c");
    ControlTimer* const bOnly[] = {&b};
    a.onTick = [&] { provider.RemoveControlTimers(bOnly); };
    provider.AddControlTimer(&a);
    provider.AddControlTimer(&b);
    provider.AddControlTimer(&c);
    provider.timerCallback();
    EXPECT_EQ(log, (Log{"a", "c"}));
}

TEST_F(ModuleServiceProviderTest, RegistrationsFromAnotherThreadWaitForTheTickAndKeepTheirOrder)
{
    ModuleServiceProvider provider;
    RecordingTimer early(log, "early"), built(log, "built"), dropped(log, "dropped");
    provider.AddControlTimer(&early);

    // A document built on a loading thread registers its panels' timers there.
    std::thread builder([&] {
        provider.AddControlTimer(&built);
        provider.AddControlTimer(&dropped);
    });
    builder.join();
    // Its panel goes away on the message thread before the next tick: the waiting registration goes with it.
    ControlTimer* const droppedOnly[] = {&dropped};
    provider.RemoveControlTimers(droppedOnly);

    ASSERT_TRUE(RunMessageLoopUntil([&] { return log.size() >= 2; }));
    EXPECT_EQ((Log{log[0], log[1]}), (Log{"early", "built"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "dropped"), 0);

    // Unregistering from another thread takes effect from the next tick on.
    std::thread remover([&] {
        ControlTimer* const builtOnly[] = {&built};
        provider.RemoveControlTimers(builtOnly);
    });
    remover.join();
    RunTicks(provider, 1);
    log.clear();
    RunTicks(provider, 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "built"), 0);
    EXPECT_GE(std::count(log.begin(), log.end(), "early"), 2);
}

TEST_F(ModuleServiceProviderTest, TicksSafelyWhileAnotherThreadRegistersAndUnregisters)
{
    ModuleServiceProvider provider;
    std::atomic<int> ticks{0};
    struct CountingTimer : ControlTimer
    {
        std::atomic<int>* ticks;
        void ControlTimerTick() override { ++*ticks; }
    };
    std::vector<CountingTimer> timers(64);
    for (CountingTimer& timer : timers)
    {
        timer.ticks = &ticks;
    }
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop)
        {
            for (CountingTimer& timer : timers)
            {
                provider.AddControlTimer(&timer);
            }
            for (CountingTimer& timer : timers)
            {
                ControlTimer* const one[] = {&timer};
                provider.RemoveControlTimers(one);
            }
        }
    });
    RunTicks(provider, 6);
    // What waits never outgrows one removal per timer and the registrations since, however fast the churn.
    for (int sample = 0; sample < 1000; ++sample)
    {
        ASSERT_LE(provider.PendingTimerChangeCount(), 2 * timers.size());
    }
    stop = true;
    churn.join();
    // Every registration was followed by its removal: once the last changes are applied, in the order they were
    // asked for, none of the timers is left to tick.
    RunTicks(provider, 1);
    ticks = 0;
    RunTicks(provider, 2);
    EXPECT_EQ(ticks, 0);
}

TEST_F(ModuleServiceProviderTest, ChangesWaitingFromAnotherThreadFoldAndKeepTheirEffect)
{
    ModuleServiceProvider provider;
    RecordingTimer a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    provider.AddControlTimer(&a);
    std::thread other([&] {
        const auto remove = [&](ControlTimer* timer) {
            ControlTimer* const one[] = {timer};
            provider.RemoveControlTimers(one);
        };
        provider.AddControlTimer(&b);
        provider.AddControlTimer(&a);
        remove(&a); // takes out the entry already ticking and the one waiting
        provider.AddControlTimer(&a);
        provider.AddControlTimer(&c);
        remove(&b);
        for (int i = 0; i < 100000; ++i)
        {
            provider.AddControlTimer(&d);
            remove(&d);
        }
    });
    other.join();
    // Left waiting: a's removal and its registration, c's registration, b's removal, d's removal.
    EXPECT_EQ(provider.PendingTimerChangeCount(), 5u);
    provider.timerCallback();
    EXPECT_EQ(provider.PendingTimerChangeCount(), 0u);
    EXPECT_EQ(log, (Log{"a", "c"}));
}

TEST_F(ModuleServiceProviderTest, AnyControlValueChangeIsReportedOnceAndNotRelayed)
{
    struct Member : orx::UpdateGroupMember
    {
        int changes = 0;
        void ValueChanged(orx::UpdateGroupMember*) override { ++changes; }
        void BeginChange(orx::UpdateGroupMember*) override {}
        void EndChange(orx::UpdateGroupMember*) override {}
    };
    ModuleServiceProvider provider;
    Member knob, other;
    provider.AddMember(&knob);
    provider.AddMember(&other);
    EXPECT_FALSE(provider.TakeControlChanged());

    knob.NotifyValueChanged(false);
    EXPECT_TRUE(provider.TakeControlChanged());
    EXPECT_FALSE(provider.TakeControlChanged());
    EXPECT_EQ(other.changes, 0);

    knob.NotifyBeginChange(false);
    knob.NotifyEndChange(false);
    EXPECT_FALSE(provider.TakeControlChanged());
}

TEST_F(ModuleServiceProviderTest, QueuedTasksAreDroppedWithTheProvider)
{
    const auto token = std::make_shared<int>(0);
    {
        ModuleServiceProvider provider;
        provider.PostTask([token] { ++*token; }, false);
    }
    EXPECT_EQ(token.use_count(), 1);

    // A task that closes the provider drops the tasks queued after it.
    auto* provider = new ModuleServiceProvider;
    provider->PostTask([provider] { delete provider; }, false);
    provider->PostTask([token] { ++*token; }, false);
    provider->timerCallback();
    EXPECT_EQ(*token, 0);
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(ModuleServiceProviderTest, APlainProviderHasNoRackServices)
{
    ModuleServiceProvider provider;
    EXPECT_FALSE(provider.HasConnectionHandler());
    EXPECT_EQ(provider.GetConnectionHandler(), nullptr);
    EXPECT_FALSE(provider.HasModuleMover());
    EXPECT_EQ(provider.GetModuleMover(), nullptr);
    EXPECT_EQ(provider.GetUndoRedoManager(), nullptr);
    EXPECT_FALSE(provider.IsEffectBuild());
    EXPECT_TRUE(provider.isTimerRunning());
    EXPECT_EQ(provider.getTimerInterval(), 33);
}

} // namespace
} // namespace VoltariumGUI
