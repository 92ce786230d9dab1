#pragma once

#include <atomic>

namespace Voltarium
{

/* Knob values, modulation amounts and attenuators are written by the editing thread and by host automation while
   the audio thread reads them once per block. They stay plain floats, so that panels, automation links and saved
   values can hold their addresses, and every access that may meet another thread goes through these two
   functions. Relaxed order is enough: each value is read on its own and orders nothing else. On the usual targets
   both compile to a plain move. */

static_assert(std::atomic_ref<float>::is_always_lock_free, "shared values must not take a lock on the audio thread");

/** Reads a value another thread may be writing. */
inline float LoadShared(const float& value) noexcept
{
    // A load writes nothing; atomic_ref only accepts a non-const object.
    return std::atomic_ref<float>(const_cast<float&>(value)).load(std::memory_order_relaxed);
}

/** Writes a value another thread may be reading or writing. */
inline void StoreShared(float& value, float x) noexcept
{
    std::atomic_ref<float>(value).store(x, std::memory_order_relaxed);
}

} // namespace Voltarium
