#pragma once

#include <atomic>
#include <cstdint>

/** The host bypass of one instance, shared by the host's thread (which switches it) and the audio thread (which
    ramps between the processed and the dry signal and completes the switch).

    Off → SwitchingOn → Bypassed → SwitchingOff → Off. Each move is a compare-exchange on the one word, so a
    switch the host makes while the audio thread ramps is never overwritten by the end of that ramp: the audio
    thread completes only the ramp it actually ran. */
class BypassState
{
public:
    enum State : std::int32_t
    {
        kOff = 0,
        kSwitchingOn = 1,
        kBypassed = 2,
        kSwitchingOff = 3,
    };

    State Get() const noexcept { return static_cast<State>(state_.load(std::memory_order_acquire)); }

    /** Host request: on starts the ramp to bypassed unless already bypassed; off starts the ramp back unless
        already off. */
    void Request(bool on) noexcept
    {
        const std::int32_t settled = on ? kBypassed : kOff;
        const std::int32_t target = on ? kSwitchingOn : kSwitchingOff;
        std::int32_t current = state_.load(std::memory_order_acquire);
        while (current != settled && current != target &&
               !state_.compare_exchange_weak(current, target, std::memory_order_acq_rel))
        {
        }
    }

    /** Audio thread, after ramping from `ran` (the state read before the ramp): SwitchingOn becomes Bypassed and
        SwitchingOff becomes Off, unless the host has switched again meanwhile. */
    void CompleteRamp(State ran) noexcept
    {
        if (ran != kSwitchingOn && ran != kSwitchingOff)
        {
            return;
        }
        std::int32_t expected = ran;
        state_.compare_exchange_strong(expected, ran == kSwitchingOn ? kBypassed : kOff, std::memory_order_acq_rel);
    }

private:
    std::atomic<std::int32_t> state_{kOff};
};
