#pragma once

#include "platform/vst2/vst2_events.h"
#include "standalone/midi_ring.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orx
{

/** The event list handed to the engine every block: room for as many MIDI events as the ring can hold, all
    allocated at construction, so that the audio thread only fills records. */
class MidiEventBlock
{
public:
    static constexpr std::int32_t kCapacity = MidiRing::kCapacity;

    MidiEventBlock();

    /** Audio thread: empties the list. */
    void clear() noexcept { events_->numEvents = 0; }

    /** Audio thread: appends the message as a real-time MIDI event at frame 0 (bytes beyond its length are 0).
        A full list ignores it; the ring never holds more than the list can take. */
    void add(const MidiRingEntry& entry) noexcept;

    VstEvents* events() noexcept { return events_; }
    std::int32_t size() const noexcept { return events_->numEvents; }

private:
    struct FreeBytes
    {
        void operator()(unsigned char* bytes) const noexcept { delete[] bytes; }
    };

    std::unique_ptr<unsigned char[], FreeBytes> storage_; // VstEvents with kCapacity pointers
    std::vector<VstMidiEvent> records_;
    VstEvents* events_ = nullptr;
};

} // namespace orx
