/*
 * Keeps timed MIDI events sorted by frame in one contiguous array, which starts inside the object
 * and moves to the heap when it is outgrown. Insert does the ordering and asks Grow for room;
 * Advance relies on that order to stop at the first event it keeps. Nothing here locks, so a list
 * needs one user at a time.
 */
#include "engine_interface/midi_event_list.h"

#include <algorithm>
#include <new>

int MidiChannelOf(const MidiEvent& event) noexcept
{
    if (event.status >= 0x80 && event.status <= 0xEF)
        return event.status & 0x0F;
    if (event.status == 0xF0 && (event.data1 & 0x80) != 0)
        return event.data1 & 0x0F;
    return -1;
}

MidiEventList::MidiEventList(std::uint64_t capacity) : _events(_inline)
{
    if (capacity > kInlineCapacity)
    {
        if (auto* heap = new (std::nothrow) MidiEvent[capacity]())
        {
            _events = heap;
            _capacity = capacity;
        }
    }
}

MidiEventList::~MidiEventList()
{
    if (_events != _inline)
        delete[] _events;
}

bool MidiEventList::Grow() noexcept
{
    const std::uint64_t capacity = _capacity * 2;
    auto* heap = new (std::nothrow) MidiEvent[capacity]();
    // Returning before any member changes keeps the old events usable when memory runs out.
    if (heap == nullptr)
        return false;
    std::copy(_events, _events + _count, heap);
    if (_events != _inline)
        delete[] _events;
    _events = heap;
    _capacity = capacity;
    return true;
}

void MidiEventList::Insert(std::uint32_t frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                           std::uint8_t data3, float extra) noexcept
{
    if ((status & 0xF0) == 0x90 && data2 == 0)
    {
        status = static_cast<std::uint8_t>(0x80 | (status & 0x0F));
        data2 = 64;
    }
    if (_count == _capacity && !Grow())
        return;

    std::uint64_t gap = _count;
    // The strict comparison keeps insertion order within a frame: adding frame 10 to 0, 10, 20
    // shifts only 20 and lands after the existing 10.
    while (gap > 0 && _events[gap - 1].frame > frame)
    {
        _events[gap] = _events[gap - 1];
        --gap;
    }
    _events[gap] = MidiEvent{frame, status, data1, data2, data3, extra};
    ++_count;
}

void MidiEventList::Add(const MidiEvent& event) noexcept
{
    Insert(event.frame, event.status, event.data1, event.data2, event.data3, event.extra);
}

void MidiEventList::Advance(std::uint32_t frames, std::uint32_t maxDrop) noexcept
{
    if (_count == 0)
        return;
    std::uint64_t dropped = 0;
    while (dropped < _count && dropped < maxDrop && _events[dropped].frame < frames)
        ++dropped;
    for (std::uint64_t i = dropped; i < _count; ++i)
    {
        MidiEvent event = _events[i];
        // With frames = 64, an event at 70 moves to 6, while one at 10 kept back by maxDrop
        // becomes 0 instead of wrapping around.
        event.frame = event.frame > frames ? event.frame - frames : 0;
        _events[i - dropped] = event;
    }
    _count -= dropped;
}
