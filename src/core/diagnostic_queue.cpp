/*
 * Carries text lines from threads that must not block to a stream, through a ring of records that
 * each hold an atomic turn. The posting functions claim a position, fill its record and publish
 * it; WriteTo takes the records in position order and hands each back for the next lap. The
 * release store of a turn, paired with the acquire load that sees it, makes the text visible
 * across threads. Every claimed record must be published, because WriteTo stops at the first one
 * that is not.
 */
#include "core/diagnostic_queue.h"

#include <cstdint>
#include <cstring>

namespace Voltarium
{
namespace
{

constinit DiagnosticQueue g_shared;

/** Makes a line cut to fit its record end with the line end the full text had. */
void KeepLineEnd(char* text, std::size_t fullLength, bool endsLine) noexcept
{
    // A text of 183 characters still fits with its zero at index 183; from 184 on, the last kept
    // character, index 182, gives way to the line end.
    if (fullLength >= DiagnosticQueue::kLineLength && endsLine)
        text[DiagnosticQueue::kLineLength - 2] = '\n';
}

} // namespace

DiagnosticQueue& DiagnosticQueue::Shared() noexcept
{
    return g_shared;
}

DiagnosticQueue::Record* DiagnosticQueue::Claim(std::size_t& position) noexcept
{
    position = _enqueue.load(std::memory_order_relaxed);
    for (;;)
    {
        Record& record = RecordAt(position);
        const std::size_t turn = record.turn.load(std::memory_order_acquire) + TurnOffset(position);
        // Signed, so a record behind the position reads negative: at position 1024 an unread
        // record 0 has turn 1, lead -1023. A positive lead means another producer took the
        // position first.
        const auto lead = static_cast<std::intptr_t>(turn - position);
        if (lead == 0)
        {
            if (_enqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                return &record;
        }
        else if (lead < 0)
        {
            // The record still holds a line from one lap before: the ring is full.
            _dropped.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        }
        else
        {
            position = _enqueue.load(std::memory_order_relaxed);
        }
    }
}

void DiagnosticQueue::Publish(Record& record, std::size_t position) noexcept
{
    record.turn.store(position + 1 - TurnOffset(position), std::memory_order_release);
}

bool DiagnosticQueue::Post(const char* text) noexcept
{
    std::size_t position = 0;
    Record* record = Claim(position);
    if (record == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    const std::size_t kept = length < kLineLength ? length : kLineLength - 1;
    std::memcpy(record->text, text, kept);
    record->text[kept] = '\0';
    KeepLineEnd(record->text, length, length > 0 && text[length - 1] == '\n');
    Publish(*record, position);
    return true;
}

bool DiagnosticQueue::PostFormat(const char* format, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, format);
    const bool queued = PostFormatList(format, arguments);
    va_end(arguments);
    return queued;
}

bool DiagnosticQueue::PostFormatList(const char* format, std::va_list arguments) noexcept
{
    const std::size_t formatLength = std::strlen(format);
    const bool endsLine = formatLength > 0 && format[formatLength - 1] == '\n';
    std::size_t position = 0;
    Record* record = Claim(position);
    if (record == nullptr)
        return false;
    const int length = std::vsnprintf(record->text, kLineLength, format, arguments);
    // A failed format still publishes an empty line, since an unpublished record would block all
    // later ones.
    if (length < 0)
        record->text[0] = '\0';
    else
        KeepLineEnd(record->text, static_cast<std::size_t>(length), endsLine);
    Publish(*record, position);
    return true;
}

std::size_t DiagnosticQueue::WriteTo(std::FILE* stream)
{
    const std::lock_guard lock(_consumer);
    std::size_t written = 0;
    for (;;)
    {
        Record& record = RecordAt(_dequeue);
        const std::size_t turn = record.turn.load(std::memory_order_acquire) + TurnOffset(_dequeue);
        if (turn != _dequeue + 1)
            break; // empty, or the next line is still being written
        std::fputs(record.text, stream);
        // Only after the text is written, as a producer may now overwrite it. Position 5 stores
        // 1024, which reads as turn 1029, the record's next position.
        record.turn.store(_dequeue + kCapacity - TurnOffset(_dequeue), std::memory_order_release);
        ++_dequeue;
        ++written;
    }
    const std::uint64_t dropped = GetDroppedCount();
    if (dropped != _droppedReported)
    {
        std::fprintf(stream, "Diagnostics: %llu lines lost (queue full)\n",
                     static_cast<unsigned long long>(dropped - _droppedReported));
        _droppedReported = dropped;
    }
    return written;
}

std::size_t DiagnosticQueue::FlushShared()
{
    return Shared().WriteTo(stderr);
}

} // namespace Voltarium
