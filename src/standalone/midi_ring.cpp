/*
 * Holds the writer's half of the ring and the index step that drain shares: push fills an entry,
 * then publishes it by moving the write index.
 */
#include "standalone/midi_ring.h"

namespace orx
{

bool MidiRing::push(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2, std::int32_t length) noexcept
{
    if (length < 1 || length > 3)
        return false;
    const std::int32_t write = writeIndex_.load();
    // With write at 9999 and read at 0, next gives 0: the ring is full with 9999 messages waiting.
    if (next(write) == readIndex_.load())
    {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    MidiRingEntry& entry = entries_[static_cast<std::size_t>(write)];
    entry.length = static_cast<std::uint8_t>(length);
    entry.byte0 = byte0;
    if (length >= 2)
        entry.byte1 = byte1;
    if (length == 3)
        entry.byte2 = byte2;
    advance(writeIndex_, next(write));
    return true;
}

void MidiRing::advance(std::atomic<std::int32_t>& index, std::int32_t value) noexcept
{
    std::int32_t expected = index.load();
    // The weak exchange may fail spuriously; it then reloads `expected` and tries again.
    while (!index.compare_exchange_weak(expected, value))
    {}
}

} // namespace orx
