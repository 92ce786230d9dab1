#pragma once

// The extension's main-thread callback. While the extension is enabled, a 500 ms timer runs on JUCE's message
// thread for each instance; a tick that finds requests runs callbacks.nksMainThreadCallback() once under the
// instance's Lua lock, however many requests came since the last tick. Scripts ask from any thread.

#include <atomic>
#include <cstdint>
#include <memory>

class OrxSynthController;

namespace orx::nks
{

class NksTimer;

inline constexpr int kTimerIntervalMs = 500;

/** One instance's timer record. */
struct NksTimerRecord
{
    struct TimerDelete
    {
        void operator()(NksTimer* timer) const noexcept;
    };

    /** Requests since the last callback; scripts add to it from any thread, always atomically. */
    std::atomic<std::int32_t> requestCount{0};
    /** Not owned; set while the timer runs, cleared before it stops. Changed and read under the table's lock. */
    OrxSynthController* synthController = nullptr;
    /** The running timer, or null. It is the record's key in the process-wide timer table, where each tick finds
        its record. */
    std::unique_ptr<NksTimer, TimerDelete> timer;
};

/** Gives the record its controller and starts its timer (a running one is stopped first). Does nothing without a
    running JUCE, whose message thread runs the ticks. */
void StartNksTimer(NksTimerRecord& record, OrxSynthController& controller);

/** Clears the controller, removes the table entry and stops the timer: when it returns no tick of the record is
    running and none will. It waits for a running tick, which takes the Lua lock, so call it without that lock
    held, before the controller or anything its scripts reach is deleted. */
void StopNksTimer(NksTimerRecord& record) noexcept;

/** A tick's work: takes the requests counted so far (later ones stay for the next tick) and, when there were
    any and the record has a controller, runs callbacks.nksMainThreadCallback() under the Lua lock. Script errors
    are swallowed. */
void nksMainThreadCallback(NksTimerRecord& record);

} // namespace orx::nks
