/*
 * Passes timed MIDI from one writer to one reader through a fixed ring without locks. The writer
 * fills an entry and then releases the write count; the reader acquires that count, copies entries
 * into its queue and releases the read count to free their places. Skip markers travel in the same
 * ring, with a separate count that tells the reader of them in advance.
 */
#include "product_common/synth_controller/injected_midi_ring.h"

#include "engine_interface/midi_event_list.h"

InjectedMidiRing::InjectedMidiRing() : entries_(new Entry[kCapacity]) {}

bool InjectedMidiRing::Write(std::uint32_t message, double time, float extra) noexcept
{
    const std::uint32_t write = writeCount_.load(std::memory_order_relaxed);
    // The counts run on and wrap; unsigned subtraction still gives the fill. A write count of 2
    // and a read count of 4294967290 mean 8 unread entries.
    if (write - readCount_.load(std::memory_order_acquire) >= kCapacity)
    {
        dropped_.fetch_add(1);
        return false;
    }
    entries_[write % kCapacity] = Entry{message, time, extra};
    writeCount_.store(write + 1, std::memory_order_release);
    return true;
}

bool InjectedMidiRing::Push(std::uint32_t message, double time, float extra) noexcept
{
    // Masking to 24 bits keeps any message from equalling kSkipMarker, whose top byte is set.
    return Write(message & 0x00FFFFFFu, time, extra);
}

bool InjectedMidiRing::PushSkip() noexcept
{
    const std::uint32_t write = writeCount_.load(std::memory_order_relaxed);
    if (write - readCount_.load(std::memory_order_acquire) >= kCapacity)
    {
        dropped_.fetch_add(1);
        return false;
    }
    // Counted before the marker is published: a reader that sees the marker always sees its skip too.
    skipCount_.fetch_add(1);
    entries_[write % kCapacity] = Entry{kSkipMarker, 0.0, 0.0f};
    writeCount_.store(write + 1, std::memory_order_release);
    return true;
}

void InjectedMidiRing::Drain(MidiEventList& queue, double now, double sampleRate) noexcept
{
    std::int32_t skips = skipCount_.load();
    if (skips > 0)
        queue.Clear();
    std::int32_t consumed = 0;
    std::uint32_t read = readCount_.load(std::memory_order_relaxed);
    const std::uint32_t write = writeCount_.load(std::memory_order_acquire);
    for (; read != write; ++read)
    {
        const Entry& entry = entries_[read % kCapacity];
        if (entry.message == kSkipMarker)
        {
            --skips;
            ++consumed;
            continue;
        }
        // While a marker is still ahead, entries are passed over. With one skip and A, marker, B
        // in the ring, A is dropped and B is queued.
        if (skips > 0 || queue.GetCount() >= queue.GetCapacity())
            continue;
        std::uint32_t frame = 0;
        if (entry.time > now)
        {
            const double ahead = (entry.time - now) * sampleRate;
            // Half a second ahead at 48000 Hz gives frame 24000. The limit avoids converting a
            // double too large for 32 bits; late events keep frame 0.
            frame = ahead < 4294967295.0 ? static_cast<std::uint32_t>(ahead) : 0xFFFFFFFFu;
        }
        queue.Insert(frame, static_cast<std::uint8_t>(entry.message), static_cast<std::uint8_t>(entry.message >> 8),
                     static_cast<std::uint8_t>(entry.message >> 16), 0, entry.extra);
    }
    readCount_.store(read, std::memory_order_release);
    // Subtracts only the markers met here, so a skip counted meanwhile stays pending.
    if (consumed > 0)
        skipCount_.fetch_sub(consumed);
}
