#include "gui/services/module_service_provider.h"

#include "gui/services/control_timer.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace VoltariumGUI
{

ModuleServiceProvider::ModuleServiceProvider() : orx::UpdateGroup(false)
{
    juce::MessageManager::getInstance();
    // Started here, a timer on another thread could call timerCallback before a derived class is constructed.
    if (MayChangeTimerList())
    {
        startTimer(kTickIntervalMs);
    }
}

void ModuleServiceProvider::StartTicking()
{
    jassert(MayChangeTimerList());
    // On a running tick this only restarts its countdown.
    startTimer(kTickIntervalMs);
}

void ModuleServiceProvider::StopTicking()
{
    stopTimer();
}

ModuleServiceProvider::~ModuleServiceProvider()
{
    stopTimer();
}

bool ModuleServiceProvider::MayChangeTimerList()
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->currentThreadHasLockedMessageManager();
}

void ModuleServiceProvider::AddControlTimer(ControlTimer* timer)
{
    if (timer == nullptr)
    {
        return;
    }
    const TimerChange change{timer, true};
    if (MayChangeTimerList())
    {
        // Changes asked for earlier on other threads come first, so that the list ends as if in asking order.
        ApplyPendingTimerChanges();
        ApplyTimerChange(change);
        return;
    }
    const std::lock_guard<std::mutex> hold(_lock);
    QueueTimerChange(change);
}

void ModuleServiceProvider::RemoveControlTimers(std::span<ControlTimer* const> timers)
{
    const bool mayChange = MayChangeTimerList();
    if (mayChange)
    {
        // A registration still waiting must not come back after the removal and leave a dangling entry.
        ApplyPendingTimerChanges();
    }
    for (ControlTimer* timer : timers)
    {
        const TimerChange change{timer, false};
        if (mayChange)
        {
            ApplyTimerChange(change);
        }
        else
        {
            const std::lock_guard<std::mutex> hold(_lock);
            QueueTimerChange(change);
        }
    }
}

void ModuleServiceProvider::ApplyTimerChange(const TimerChange& change)
{
    if (change.add)
    {
        _controlTimers.push_back(change.timer);
        return;
    }
    const auto removed = std::remove(_controlTimers.begin(), _controlTimers.end(), change.timer);
    if (removed != _controlTimers.end())
    {
        _controlTimers.erase(removed, _controlTimers.end());
        ++_removals;
    }
}

void ModuleServiceProvider::QueueTimerChange(const TimerChange& change)
{
    if (!change.add)
    {
        // The removal takes out every entry of its timer, those that earlier waiting registrations would add too.
        std::erase_if(_pendingTimerChanges,
                      [&change](const TimerChange& waiting) { return waiting.timer == change.timer; });
    }
    _pendingTimerChanges.push_back(change);
}

std::size_t ModuleServiceProvider::PendingTimerChangeCount()
{
    const std::lock_guard<std::mutex> hold(_lock);
    return _pendingTimerChanges.size();
}

void ModuleServiceProvider::ApplyPendingTimerChanges()
{
    // Only what waits now: changes asked for while these are applied wait for the next tick.
    std::vector<TimerChange> pending;
    {
        const std::lock_guard<std::mutex> hold(_lock);
        pending.swap(_pendingTimerChanges);
    }
    for (const TimerChange& change : pending)
    {
        ApplyTimerChange(change);
    }
}

void ModuleServiceProvider::RegisterModuleGUI(ModuleGUI* panel)
{
    ModuleGUIRegistered(panel);
}

void ModuleServiceProvider::UnregisterModuleGUI(ModuleGUI* panel)
{
    if (panel != nullptr)
    {
        ModuleGUIUnregistered(panel);
    }
}

void ModuleServiceProvider::PostTask(Task task, bool runNow)
{
    if (runNow && juce::MessageManager::existsAndIsCurrentThread())
    {
        task();
        return;
    }
    const std::lock_guard<std::mutex> hold(_lock);
    _tasks.push_back(std::move(task));
}

void ModuleServiceProvider::AddMouseListenerSafely(juce::Component* component, juce::MouseListener* listener,
                                                   bool wantsEventsForAllNestedChildComponents)
{
    // The component may be gone by the next tick.
    PostTask(
        [target = juce::Component::SafePointer<juce::Component>(component), listener,
         wantsEventsForAllNestedChildComponents] {
            if (target != nullptr)
            {
                target->addMouseListener(listener, wantsEventsForAllNestedChildComponents);
            }
        },
        true);
}

void ModuleServiceProvider::NotifyValueChanged(orx::UpdateGroupMember* sender, bool includeSender)
{
    _controlChanged = true;
    orx::UpdateGroup::NotifyValueChanged(sender, includeSender);
}

void ModuleServiceProvider::timerCallback()
{
    const juce::WeakReference<ModuleServiceProvider> self(this);
    ApplyPendingTimerChanges();
    TickControlTimers();
    // A tick may close the document that owns this provider.
    if (self != nullptr)
    {
        RunQueuedTasks();
    }
}

void ModuleServiceProvider::TickControlTimers()
{
    const juce::WeakReference<ModuleServiceProvider> self(this);
    // Walks a copy: a tick may register or unregister controls, or destroy panels.
    const std::vector<ControlTimer*> timers = _controlTimers;
    const std::size_t removalsBefore = _removals;
    for (ControlTimer* timer : timers)
    {
        if (self == nullptr)
        {
            return;
        }
        if (_removals != removalsBefore &&
            std::find(_controlTimers.begin(), _controlTimers.end(), timer) == _controlTimers.end())
        {
            continue;
        }
        // The tick runs inside a framework timer callback, which must never see an exception.
        try
        {
            timer->ControlTimerTick();
        }
        catch (const std::exception& e)
        {
            ORX_LOG("a control tick failed: %s", e.what());
        }
    }
}

void ModuleServiceProvider::RunQueuedTasks()
{
    const juce::WeakReference<ModuleServiceProvider> self(this);
    // The queue is taken whole and run without the lock, so a task may post (it then runs at the next tick) and
    // may wait for a thread that is posting to this provider.
    std::vector<Task> tasks;
    {
        const std::lock_guard<std::mutex> hold(_lock);
        tasks.swap(_tasks);
    }
    for (Task& task : tasks)
    {
        // Tasks left when a task closed the provider are dropped, as if the provider had gone before the tick.
        if (self == nullptr)
        {
            return;
        }
        try
        {
            task();
        }
        catch (const std::exception& e)
        {
            ORX_LOG("a queued task failed: %s", e.what());
        }
    }
}

} // namespace VoltariumGUI
