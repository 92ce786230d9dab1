#pragma once

#include <bit>
#include <cstdint>

#include "duredod4/ports/midi_ports.h"
#include "engine_interface/midi_event_list.h"

namespace Voltarium
{

/** Copies the host events due in the coming block (frame below blockLength) into a block's MIDI, in order. The
    frame inside the block is not kept: every event reaches the modules at the start of the block. Events beyond
    the block's capacity are reported one by one and lost. */
inline void AppendHostEvents(nd4::OutputMidi& out, const MidiEventList& events, std::uint64_t blockLength) noexcept
{
    for (std::uint64_t i = 0; i < events.GetCount(); ++i)
    {
        const MidiEvent& event = events.At(i);
        if (event.frame >= blockLength)
            break;
        out.Append(
            nd4::MidiEvent::Make(event.status, event.data1, event.data2, std::bit_cast<std::uint32_t>(event.extra)));
    }
}

} // namespace Voltarium
