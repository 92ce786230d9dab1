#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace orx
{

/** One short MIDI message waiting in the ring: status, up to two data bytes and the message's length (1 to 3).
    Bytes beyond the length are left as they were. */
struct MidiRingEntry
{
    std::uint8_t byte0 = 0;
    std::uint8_t byte1 = 0;
    std::uint8_t byte2 = 0;
    std::uint8_t length = 0;
};

/** The MIDI messages that arrive between two audio blocks, from the MIDI input thread (one writer) to the audio
    thread (one reader). Lock-free and allocation-free: each side owns its index, fills or reads its entries first
    and then advances its index with a sequentially consistent compare-and-swap; the indices are read sequentially
    consistent too, so every entry is complete before the other side can see it.

    Equal indices mean empty, so at most kCapacity − 1 messages can wait. When the ring is full a new message is
    dropped and counted; the messages already waiting stay, so a flood of input never loses the backlog. */
class MidiRing
{
public:
    static constexpr std::int32_t kCapacity = 10000;

    /** MIDI thread: queues a message of 1 to 3 bytes. False when it was dropped because the ring is full (or the
        length is out of range). */
    bool push(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2, std::int32_t length) noexcept;

    /** Audio thread: hands every waiting message to `sink` (called with a const MidiRingEntry&) in arrival order
        and frees their entries. Answers how many were handed over. */
    template <typename Sink>
    std::int32_t drain(Sink&& sink) noexcept
    {
        const std::int32_t read = readIndex_.load();
        const std::int32_t write = writeIndex_.load();
        std::int32_t count = 0;
        for (std::int32_t i = read; i != write; i = next(i), ++count)
            sink(static_cast<const MidiRingEntry&>(entries_[static_cast<std::size_t>(i)]));
        advance(readIndex_, write);
        return count;
    }

    /** Messages dropped because the ring was full, since construction. Any thread. */
    std::uint32_t droppedCount() const noexcept { return dropped_.load(std::memory_order_relaxed); }

private:
    static constexpr std::int32_t next(std::int32_t index) noexcept { return index + 1 == kCapacity ? 0 : index + 1; }

    /** Sets `index` to `value` by compare-and-swap; only its owner moves it, so the loop ends at once. */
    static void advance(std::atomic<std::int32_t>& index, std::int32_t value) noexcept;

    std::array<MidiRingEntry, kCapacity> entries_{};
    std::atomic<std::int32_t> readIndex_{0};
    std::atomic<std::int32_t> writeIndex_{0};
    std::atomic<std::uint32_t> dropped_{0};
};

} // namespace orx
