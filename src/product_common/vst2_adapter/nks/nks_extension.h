#pragma once

// One instance's side of the hosts' note-information extension: enabled at effOpen when the host offers it,
// and from then until the instance goes, the note records, the request count and the 500 ms main-thread timer.
// Without an offering host nothing runs and the scripts' calls do nothing.

#include "product_common/vst2_adapter/nks/nks_records.h"
#include "product_common/vst2_adapter/nks/nks_timer.h"

#include <atomic>

class AudioEffectX;
class OrxSynthController;

namespace orx::nks
{

class NksExtension
{
public:
    explicit NksExtension(AudioEffectX& effect) noexcept : sender_(effect) {}
    ~NksExtension() { Disable(); }

    NksExtension(const NksExtension&) = delete;
    NksExtension& operator=(const NksExtension&) = delete;

    /** At effOpen, on the host's main thread: when the host offers the extension, enables
        it, starts the timer for the controller and runs callbacks.enableNKS() once under the Lua lock. Once
        enabled, a repeated open changes nothing. */
    void Enable(OrxSynthController* controller);

    /** Stops the timer before the instance deletes its editor and kernel; no callback reaches the instance
        afterwards. The extension stays enabled (scripts may still send records while the instance closes). */
    void Disable() noexcept { StopNksTimer(record_); }

    bool IsEnabled() const noexcept { return enabled_.load(std::memory_order_acquire); }
    /** The record sender while the extension is enabled, else null. */
    const NksRecordSender* EnabledSender() const noexcept { return IsEnabled() ? &sender_ : nullptr; }
    /** From any thread: one more request for callbacks.nksMainThreadCallback(); ignored while not enabled. */
    void RequestMainThreadCallback() noexcept
    {
        if (IsEnabled())
        {
            record_.requestCount.fetch_add(1);
        }
    }

private:
    NksRecordSender sender_;
    std::atomic<bool> enabled_{false};
    NksTimerRecord record_;
};

} // namespace orx::nks
