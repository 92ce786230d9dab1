#pragma once

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace Voltarium
{

/** Error-stream lines from code on the audio thread, which must not write to a stream itself: that takes the
    stream's lock and makes a system call.

    Producers (any thread, several at once) copy or format a line into one fixed-size record of a bounded ring,
    without locking or allocating. When the ring is full the line is dropped and counted. A line longer than a
    record is cut and keeps its line end.

    A consumer writes the waiting lines out with WriteTo, in the order they were queued, followed by one line
    telling how many were dropped since the last report, if any. Consumers are ordinary threads and are serialised
    among themselves: the DiagnosticWriter thread while an engine exists, and tests before they read the stream.

    Shared() is the queue of the process, standing in for the one error stream it feeds. It needs no start-up:
    it is constant-initialised, and its records start out all zero. */
class DiagnosticQueue
{
public:
    static constexpr std::size_t kCapacity = 1024;
    static constexpr std::size_t kLineLength = 184; ///< bytes per record, terminating zero included

    constexpr DiagnosticQueue() noexcept = default;
    DiagnosticQueue(const DiagnosticQueue&) = delete;
    DiagnosticQueue& operator=(const DiagnosticQueue&) = delete;

    static DiagnosticQueue& Shared() noexcept;

    /** Queues the text as it is; false when it was dropped. */
    bool Post(const char* text) noexcept;
    /** Queues a printf-style line; false when it was dropped. */
    bool PostFormat(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
    bool PostFormatList(const char* format, std::va_list arguments) noexcept __attribute__((format(printf, 2, 0)));

    /** Writes every line queued so far to `stream`; answers how many. Not for the audio thread. */
    std::size_t WriteTo(std::FILE* stream);
    /** Shared().WriteTo(stderr). */
    static std::size_t FlushShared();

    /** Lines dropped because the ring was full, since the queue began. */
    std::uint64_t GetDroppedCount() const noexcept { return _dropped.load(std::memory_order_relaxed); }

private:
    /** One line. Its turn tells whose it is: a producer may fill it when the turn equals the position being
        claimed, the consumer may read it when the turn is one past that position. */
    struct Record
    {
        std::atomic<std::size_t> turn{0};
        char text[kLineLength]{};
    };

    /** The record for a queue position and its turn. Turns are stored less the record's index, so that the all-
        zero start is the ring's empty state (record i free for position i). */
    Record& RecordAt(std::size_t position) noexcept { return _records[position % kCapacity]; }
    static std::size_t TurnOffset(std::size_t position) noexcept { return position % kCapacity; }

    /** A free record for the next position, or null (counted) when the ring is full. */
    Record* Claim(std::size_t& position) noexcept;
    void Publish(Record& record, std::size_t position) noexcept;

    std::array<Record, kCapacity> _records{};
    alignas(64) std::atomic<std::size_t> _enqueue{0};
    std::atomic<std::uint64_t> _dropped{0};
    alignas(64) std::mutex _consumer;
    std::size_t _dequeue = 0;           ///< next position to write out; consumer only
    std::uint64_t _droppedReported = 0; ///< consumer only
};

} // namespace Voltarium
