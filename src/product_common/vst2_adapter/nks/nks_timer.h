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

    /** Requests since the last callback: the only field other threads touch, always atomically. */
    std::atomic<std::int32_t> requestCount{0};
    /** Not owned; set while the timer runs, cleared before it stops. */
    OrxSynthController* synthController = nullptr;
    /** The running timer, or null. It is the record's key in the process-wide timer table, where each tick finds
        its record. */
    std::unique_ptr<NksTimer, TimerDelete> timer;
};

/** Gives the record its controller and starts its timer (a running one is stopped first). Takes JUCE's message
    lock, so call it without the Lua lock held; does nothing without a running JUCE. */
void StartNksTimer(NksTimerRecord& record, OrxSynthController& controller);

/** Clears the controller, stops the timer and removes its table entry, under JUCE's message lock: when it
    returns no tick of the record is running and none will. Call it without the Lua lock held, before the
    controller or anything its scripts reach is deleted. */
void StopNksTimer(NksTimerRecord& record) noexcept;

/** A tick's work: takes the requests counted so far (later ones stay for the next tick) and, when there were
    any and the record has a controller, runs callbacks.nksMainThreadCallback() under the Lua lock. Script errors
    are swallowed. */
void nksMainThreadCallback(NksTimerRecord& record);

} // namespace orx::nks
