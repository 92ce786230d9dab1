#pragma once

#include <atomic>

#include "duredod4/ports/io_registration.h"
#include "duredod4/ports/module_base.h"

// Control-voltage ports: one value per block.

namespace nd4
{

// CV input (kind 2). Every read goes through `source`: the port's own `value` until the engine points it at the
// value the module wrapper gathers each block. A block body never moves `source`.
struct InputVar
{
    float value;
    const float* source;
    // 1 after construction and after every Reset; every Read clears it.
    float firstReadMarker;
    // The value returned by the previous Read; the default before the first one.
    float lastValue;

    // Unregistered, default 0.
    InputVar() noexcept : InputVar(nullptr, nullptr, 0.0f) {}

    // Registers itself in the owner's class registry when both owner and name are given.
    InputVar(ModuleBase* owner, const char* name, float defaultValue)
        : value(defaultValue), source(&value), firstReadMarker(1.0f), lastValue(defaultValue)
    {
        if (owner != nullptr && name != nullptr)
        {
            RegisterInputVar(*owner, *this, name);
        }
    }

    InputVar(const InputVar&) = delete;
    InputVar& operator=(const InputVar&) = delete;

    // The current value; becomes the last value and clears the first-read marker.
    float Read() noexcept
    {
        const float current = *source;
        lastValue = current;
        firstReadMarker = 0.0f;
        return current;
    }

    // The current value without reading it (no state change).
    float Peek() const noexcept { return *source; }

    // Previous value, plain form: the value returned by the previous Read (the default before the first one).
    // Take it before Read.
    float PreviousPlain() const noexcept { return lastValue; }

    // Previous value, first-read-aware form: the current value right after construction or Reset, so the first
    // block sees no change; otherwise the last value. Take it before Read.
    float PreviousFirstReadAware() const noexcept { return firstReadMarker != 0.0f ? *source : lastValue; }

    bool IsFirstRead() const noexcept { return firstReadMarker != 0.0f; }
};

// CV output (kind 3). The body assigns `value` once per block; consumers read through `valuePtr`, which always
// designates `value` (a connection copies the pointer, so it must never move).
// A CV output's value. The audio thread writes it once per block while panels read it on the message thread
// (LEDs, readouts), so every access through it is a relaxed atomic; on the usual targets that is a plain move.
class SharedOutputValue
{
public:
    explicit SharedOutputValue(float x) noexcept : _raw(x) {}

    SharedOutputValue& operator=(float x) noexcept
    {
        std::atomic_ref<float>(_raw).store(x, std::memory_order_relaxed);
        return *this;
    }
    operator float() const noexcept
    {
        return std::atomic_ref<float>(const_cast<float&>(_raw)).load(std::memory_order_relaxed);
    }
    SharedOutputValue& operator+=(float x) noexcept { return *this = float(*this) + x; }
    SharedOutputValue& operator-=(float x) noexcept { return *this = float(*this) - x; }
    SharedOutputValue& operator*=(float x) noexcept { return *this = float(*this) * x; }

    /** The stored float, for consumers that hold its address (connections, panels). */
    float* Address() noexcept { return &_raw; }

private:
    float _raw;
};

struct OutputVar
{
    SharedOutputValue value;
    float* valuePtr;

    OutputVar() noexcept : value(0.0f), valuePtr(value.Address()) {}

    OutputVar(ModuleBase* owner, const char* name, float defaultValue)
        : value(defaultValue), valuePtr(value.Address())
    {
        if (owner != nullptr && name != nullptr)
        {
            RegisterOutputVar(*owner, *this, name);
        }
    }

    OutputVar(const OutputVar&) = delete;
    OutputVar& operator=(const OutputVar&) = delete;
};

// Panel LED, registered as a CV output. It jumps up to a higher target at once and otherwise falls by `decay` per
// block, snapping to 0 below 1e-4.
struct OutputLed : OutputVar
{
    static constexpr float kDefaultDecay = 0.996f;
    static constexpr float kMaxLevel = 10.0f;

    // Per-block decay factor; 0 makes the LED show its target exactly.
    float decay;

    OutputLed() noexcept : decay(kDefaultDecay) {}

    OutputLed(ModuleBase* owner, const char* name, float defaultValue, float decayFactor = kDefaultDecay)
        : OutputVar(owner, name, defaultValue), decay(decayFactor)
    {}

    // Once per block with the wanted level.
    void Update(float target) noexcept
    {
        float t = target > kMaxLevel ? kMaxLevel : target;
        t = t < 0.0f ? 0.0f : t;
        const float decayed = decay * *valuePtr;
        if (decayed < t)
        {
            value = t;
        }
        else
        {
            value = static_cast<double>(decayed) >= 1e-4 ? decayed : 0.0f;
        }
    }
};

} // namespace nd4
