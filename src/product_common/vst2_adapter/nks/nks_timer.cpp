#include "product_common/vst2_adapter/nks/nks_timer.h"

#include "lua_host/state/lua_calls.h"
#include "product_common/synth_controller/orx_synth_controller.h"

#include <map>
#include <mutex>

#include <juce_events/juce_events.h>

namespace orx::nks
{

class NksTimer final : public juce::Timer
{
public:
    void timerCallback() override;
};

namespace
{

/** Running timers and their records, process-wide. A tick holds the mutex for its whole run, so removing an
    entry waits for a tick of that record to end, and no later tick finds the record. */
struct TimerTable
{
    std::mutex mutex;
    std::map<const NksTimer*, NksTimerRecord*> records;
};

TimerTable& Table()
{
    static TimerTable table;
    return table;
}

} // namespace

void NksTimer::timerCallback()
{
    TimerTable& table = Table();
    const std::lock_guard lock(table.mutex);
    const auto found = table.records.find(this);
    if (found != table.records.end() && found->second != nullptr)
    {
        nksMainThreadCallback(*found->second);
    }
}

void NksTimerRecord::TimerDelete::operator()(NksTimer* timer) const noexcept
{
    // JUCE may be about to call a stopped timer from its message thread (it lets go of its own lock before the
    // call), so a timer is deleted there, after any such call. The message finds the timer no longer in the
    // table and does nothing.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (timer == nullptr || messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        delete timer;
        return;
    }
    timer->stopTimer();
    // Whoever lets go of it last deletes it: the message once it has run, or this thread when it could not be
    // posted (then no message thread is left to call the timer).
    const std::shared_ptr<NksTimer> owned(timer);
    juce::MessageManager::callAsync([owned] {});
}

void StartNksTimer(NksTimerRecord& record, OrxSynthController& controller)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        return;
    }
    StopNksTimer(record);
    record.timer.reset(new NksTimer);
    {
        TimerTable& table = Table();
        const std::lock_guard lock(table.mutex);
        record.synthController = &controller;
        table.records[record.timer.get()] = &record;
    }
    record.timer->startTimer(kTimerIntervalMs);
}

void StopNksTimer(NksTimerRecord& record) noexcept
{
    {
        TimerTable& table = Table();
        const std::lock_guard lock(table.mutex);
        record.synthController = nullptr;
        table.records.erase(record.timer.get());
    }
    if (record.timer != nullptr)
    {
        record.timer->stopTimer();
        record.timer.reset();
    }
}

void nksMainThreadCallback(NksTimerRecord& record)
{
    const std::int32_t requests = record.requestCount.load(std::memory_order_seq_cst);
    OrxSynthController* controller = record.synthController;
    if (requests <= 0 || controller == nullptr)
    {
        return;
    }
    record.requestCount.fetch_sub(requests);
    lua_State* L = controller->EnsureLuaState();
    const ScopedMutexLock lock(controller->GetLuaLock());
    orx::CallLuaFunction(L, "nksMainThreadCallback", "callbacks");
}

} // namespace orx::nks
