/*
 * Lays a VstEvents header and a longer pointer array over one zeroed buffer and ties each pointer
 * to its own record at construction; filling the list later changes only records and the count.
 */
#include "standalone/midi_event_block.h"

#include <cstddef>
#include <new>

namespace orx
{

MidiEventBlock::MidiEventBlock()
    : storage_(new unsigned char[offsetof(VstEvents, events) + sizeof(VstEvent*) * kCapacity]()),
      records_(static_cast<std::size_t>(kCapacity))
{
    events_ = new (storage_.get()) VstEvents{};
    events_->numEvents = 0;
    events_->reserved = 0;
    // The list's pointer array runs past the two entries VstEvents declares, into the room allocated above.
    auto** slots = reinterpret_cast<VstEvent**>(storage_.get() + offsetof(VstEvents, events));
    // These pointers stay valid because records_ is never resized after construction.
    for (std::int32_t i = 0; i < kCapacity; ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&records_[static_cast<std::size_t>(i)]);
}

void MidiEventBlock::add(const MidiRingEntry& entry) noexcept
{
    if (events_->numEvents >= kCapacity)
        return;
    VstMidiEvent& event = records_[static_cast<std::size_t>(events_->numEvents)];
    // Records are used again after clear(), so this wipes what an earlier block left in the fields
    // not set below.
    event = VstMidiEvent{};
    event.type = kVstMidiType;
    event.byteSize = static_cast<VstInt32>(sizeof(VstMidiEvent));
    event.flags = kVstMidiEventIsRealtime;
    event.midiData[0] = entry.byte0;
    event.midiData[1] = entry.length >= 2 ? entry.byte1 : 0;
    event.midiData[2] = entry.length == 3 ? entry.byte2 : 0;
    ++events_->numEvents;
}

} // namespace orx
