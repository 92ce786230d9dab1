#include "product_common/vst2_adapter/nks/nks_timer.h"

#include "lua_host/state/lua_calls.h"
#include "product_common/synth_controller/orx_synth_controller.h"

#include <map>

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

/** Running timers and their records, process-wide. Used on JUCE's message thread, or elsewhere only while
    holding JUCE's message lock, so a tick never sees an entry change under it. */
std::map<const NksTimer*, NksTimerRecord*>& TimerTable()
{
    static std::map<const NksTimer*, NksTimerRecord*> table;
    return table;
}

bool JuceIsRunning()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

/** Stops and forgets the record's timer; the caller holds JUCE's message lock (or no message thread exists). */
void StopLocked(NksTimerRecord& record) noexcept
{
    record.synthController = nullptr;
    if (record.timer != nullptr)
    {
        record.timer->stopTimer();
        TimerTable().erase(record.timer.get());
        record.timer.reset();
    }
}

} // namespace

void NksTimer::timerCallback()
{
    const auto& table = TimerTable();
    const auto found = table.find(this);
    if (found != table.end() && found->second != nullptr)
    {
        nksMainThreadCallback(*found->second);
    }
}

void NksTimerRecord::TimerDelete::operator()(NksTimer* timer) const noexcept
{
    delete timer;
}

void StartNksTimer(NksTimerRecord& record, OrxSynthController& controller)
{
    if (!JuceIsRunning())
    {
        return;
    }
    const juce::MessageManagerLock lock;
    StopLocked(record);
    record.synthController = &controller;
    record.timer.reset(new NksTimer);
    TimerTable()[record.timer.get()] = &record;
    record.timer->startTimer(kTimerIntervalMs);
}

void StopNksTimer(NksTimerRecord& record) noexcept
{
    if (record.timer == nullptr)
    {
        record.synthController = nullptr;
        return;
    }
    if (!JuceIsRunning())
    {
        StopLocked(record);
        return;
    }
    const juce::MessageManagerLock lock;
    StopLocked(record);
}

void nksMainThreadCallback(NksTimerRecord& record)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const std::int32_t requests = record.requestCount.load();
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
