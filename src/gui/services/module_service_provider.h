#pragma once

#include "core/update_group.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace Voltarium
{
class AutomationHandler;
class UndoRedoManager;
} // namespace Voltarium

namespace VoltariumGUI
{

class ConnectionHandler;
class ControlTimer;
class ModuleGUI;
class ModuleMover;

// What a module panel is handed at construction: the services it and its controls need without knowing where
// they sit.
//
// - The control tick: one 33 ms timer that ticks every registered ControlTimer, in registration order.
// - A task queue run on the message thread at the next tick, so that objects built on other threads can hook
//   themselves into framework components safely.
// - An update group, relaying off, that every control of its panels joins; any value change of a member sets
//   the control-changed flag that the document reads and clears.
// - The rack's services (connection handler, module mover, undo manager), which only the rack system has: a
//   plain provider answers none of them.
// - The effect-build flag, from which panels choose their look.
//
// Threads: tasks may be posted and control timers registered from any thread. The list of control timers is only
// ever changed on the message thread (or by a thread holding the message manager's lock); changes asked for on
// any other thread are applied at the start of the next tick, as if in the order they were asked for. They wait
// folded: a removal replaces every earlier waiting change of its timer, which it would undo anyway, so what waits is
// at most one removal per timer and the registrations asked for since. However fast another thread registers and
// unregisters, a tick applies no more than that.
//
// The tick starts at construction only where no tick can interleave with the building: on the message thread (or
// under its lock). A provider built on any other thread, together with the panels it serves, stays silent until
// its owner calls StartTicking on the message thread once the building is over; until then nothing of it runs
// on the message thread, so the building thread may fill it (controls joining the update group, a derived class
// still being constructed) without a lock.
class ModuleServiceProvider : public orx::UpdateGroup, public juce::Timer
{
public:
    using Task = std::function<void()>;

    static constexpr int kTickIntervalMs = 33;

    /** Makes sure the message manager exists; starts the tick when built on the message thread (see above). */
    ModuleServiceProvider();
    /** Stops the tick; queued tasks are dropped without running. */
    ~ModuleServiceProvider() override;

    /** Starts the tick of a provider built off the message thread (a running tick only restarts its countdown).
        Message thread (or under its lock) only, after the building thread has finished with the provider and its
        panels. */
    void StartTicking();
    /** Stops the tick, from any thread: for a provider whose owner is retired and no longer shown. A tick
        running now finishes; queued tasks wait (StartTicking runs them). */
    void StopTicking();

    /** Adds a timer to tick; the same timer added twice is ticked twice per tick. */
    void AddControlTimer(ControlTimer* timer);
    /** Takes every entry of these timers out; the other timers keep their order. A timer taken out during a tick
        is not ticked any more in that tick. */
    void RemoveControlTimers(std::span<ControlTimer* const> timers);

    /** Called by every panel's constructor. */
    void RegisterModuleGUI(ModuleGUI* panel);
    /** Called by every panel's destructor, once the panel has taken its module's cables out of the cable handler
        and its ticks, and those of its controls, out of this provider. */
    void UnregisterModuleGUI(ModuleGUI* panel);

    /** Runs the task at once when runNow is set and the caller is on the message thread; otherwise queues it to
        run on the message thread at the next tick, after the control ticks. Tasks run in posting order. A task
        posted while the queue runs goes to the next tick. */
    void PostTask(Task task, bool runNow);

    /** Adds the listener to the component on the message thread: at once there, at the next tick elsewhere
        (nothing then when the component has gone meanwhile). */
    void AddMouseListenerSafely(juce::Component* component, juce::MouseListener* listener,
                                bool wantsEventsForAllNestedChildComponents);

    /** How many timer changes asked for off the message thread wait for the next tick (see the folding above). */
    std::size_t PendingTimerChangeCount();

    /** True once after any control of the panels changed its value; the document asks and so clears it. */
    bool TakeControlChanged() noexcept { return _controlChanged.exchange(false); }

    bool IsEffectBuild() const noexcept { return _effectBuild; }
    void SetEffectBuild(bool effectBuild) noexcept { _effectBuild = effectBuild; }

    // ---- Update group: a member changed; nothing is relayed to the other members. ----
    void NotifyValueChanged(orx::UpdateGroupMember* sender, bool includeSender) override;

    // ---- Hooks and the rack's services; a rack system overrides them. ----
    virtual void ModuleGUIRegistered(ModuleGUI* /*panel*/) {}
    virtual void ModuleGUIUnregistered(ModuleGUI* /*panel*/) {}
    virtual bool HasConnectionHandler() const { return false; }
    virtual ConnectionHandler* GetConnectionHandler() { return nullptr; }
    virtual bool HasModuleMover() const { return false; }
    virtual ModuleMover* GetModuleMover() { return nullptr; }
    virtual Voltarium::UndoRedoManager* GetUndoRedoManager() { return nullptr; }
    /** Where panels report the gestures of their automated controls, for the host; a rack system answers its
        document's handler once the document has set it. */
    virtual Voltarium::AutomationHandler* GetAutomationHandler() { return nullptr; }

    void timerCallback() override;

private:
    struct TimerChange
    {
        ControlTimer* timer;
        bool add;
    };

    /** True where the timer list may be touched: the message thread, or a thread holding its lock. */
    static bool MayChangeTimerList();
    void ApplyTimerChange(const TimerChange& change);
    /** Queues a change asked for off the message thread, folding a removal; the caller holds _lock. */
    void QueueTimerChange(const TimerChange& change);
    void ApplyPendingTimerChanges();
    void TickControlTimers();
    void RunQueuedTasks();

    std::vector<ControlTimer*> _controlTimers;
    // Counts removals, so that a tick notices that its copy of the list may name timers that are gone.
    std::size_t _removals = 0;

    std::mutex _lock; // guards the two queues below
    std::vector<Task> _tasks;
    std::vector<TimerChange> _pendingTimerChanges;

    std::atomic<bool> _controlChanged{false};
    bool _effectBuild = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ModuleServiceProvider)
};

} // namespace VoltariumGUI
