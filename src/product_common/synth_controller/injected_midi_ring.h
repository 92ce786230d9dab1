#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class MidiEventList;

/** MIDI that scripts inject for the audio thread, each event stamped with the system-clock time it should play.

    One writer at a time (scripts hold the Lua lock) and one reader (the audio thread). An entry is complete before
    the write count publishes it. The writer never overwrites unread entries: when the ring is full a new event is
    dropped and counted. A skip marker tells the reader to forget everything injected before it. */
class InjectedMidiRing
{
public:
    static constexpr std::uint32_t kCapacity = 65536;

    /** Allocates the entries. */
    InjectedMidiRing();

    /** Writer: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23. False (and counted) when full. */
    bool Push(std::uint32_t message, double time, float extra) noexcept;
    /** Writer: drops every event injected so far that the reader has not taken yet. False when full. */
    bool PushSkip() noexcept;

    /** Reader: moves the published entries into `queue` at their frames from `now`; a pending skip first empties
        the queue. Entries that do not fit in the queue without allocating are dropped. */
    void Drain(MidiEventList& queue, double now, double sampleRate) noexcept;

    /** Events the writer dropped because the ring was full. */
    std::uint64_t DroppedCount() const noexcept { return dropped_.load(); }

private:
    struct Entry
    {
        std::uint32_t message = 0;
        double time = 0.0;
        float extra = 0.0f;
    };
    static constexpr std::uint32_t kSkipMarker = 0xFF000000u;

    bool Write(std::uint32_t message, double time, float extra) noexcept;

    std::unique_ptr<Entry[]> entries_;
    std::atomic<std::int32_t> skipCount_{0};
    std::atomic<std::uint32_t> writeCount_{0};
    std::atomic<std::uint32_t> readCount_{0};
    std::atomic<std::uint64_t> dropped_{0};
};
