#pragma once

#include "duredod4/ports/diagnostics.h"
#include "duredod4/ports/io_registration.h"
#include "duredod4/ports/module_base.h"

#include <cstddef>
#include <cstdint>

// MIDI ports: up to kMaxMidi short messages per block, all delivered at the start of the block.

namespace nd4
{

inline constexpr std::size_t kMaxMidi = 100;

// One short MIDI message: status in bits 0-7, first data byte in bits 8-15, second in bits 16-23; `extra` is the
// 32-bit word the engine copies from its event list (0 for events from the host's MIDI input).
struct MidiEvent
{
    uint32_t message;
    uint32_t extra;

    static constexpr MidiEvent Make(uint8_t status, uint8_t data1, uint8_t data2, uint32_t extra = 0) noexcept
    {
        return {static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 | static_cast<uint32_t>(data2) << 16,
                extra};
    }

    constexpr uint8_t Status() const noexcept { return static_cast<uint8_t>(message); }
    constexpr uint8_t Data1() const noexcept { return static_cast<uint8_t>(message >> 8); }
    constexpr uint8_t Data2() const noexcept { return static_cast<uint8_t>(message >> 16); }
};

// The events of one block.
struct MidiBlock
{
    MidiEvent events[kMaxMidi];
    uint64_t count;

    // Stores the event, or drops it with the kMaxMidi message when the block is full (one line per dropped event).
    bool Append(const MidiEvent& event) noexcept
    {
        if (count >= kMaxMidi)
        {
            ReportLine(kMidiOverflowMessage);
            return false;
        }
        events[count++] = event;
        return true;
    }

    const MidiEvent* begin() const noexcept { return events; }
    const MidiEvent* end() const noexcept { return events + count; }
};

// MIDI output (kind 5). Consumers read through `blockPtr`, which designates the port's own `block`.
struct OutputMidi
{
    MidiBlock block;
    MidiBlock* blockPtr;

    constexpr OutputMidi() noexcept : block{}, blockPtr(&block) {}

    OutputMidi(ModuleBase* owner, const char* name) : OutputMidi()
    {
        if (owner != nullptr && name != nullptr)
        {
            RegisterOutputMidi(*owner, *this, name);
        }
    }

    OutputMidi(const OutputMidi&) = delete;
    OutputMidi& operator=(const OutputMidi&) = delete;

    // Before the body writes its events. A `blockPtr` moved away from the own block is a consistency fault: it is
    // reported (duredod4:1597) and the block is cleared anyway.
    void Clear() noexcept
    {
        if (blockPtr != &block)
        {
            ReportAssertFailed(kMidiAssertSource, kMidiOutputAssertLine);
        }
        block.count = 0;
    }

    bool Append(const MidiEvent& event) noexcept { return block.Append(event); }
};

// Source of every unconnected MIDI input: no events, never written.
extern OutputMidi EmptyMidiBuffer;

// MIDI input (kind 4).
struct InputMidi
{
    OutputMidi* source;

    InputMidi() noexcept : source(&EmptyMidiBuffer) {}

    InputMidi(ModuleBase* owner, const char* name) : InputMidi()
    {
        if (owner != nullptr && name != nullptr)
        {
            RegisterInputMidi(*owner, *this, name);
        }
    }

    InputMidi(const InputMidi&) = delete;
    InputMidi& operator=(const InputMidi&) = delete;

    // This block's events: the first `count` entries of the producer's block.
    const MidiBlock& Events() const noexcept { return *source->blockPtr; }
};

} // namespace nd4
