#pragma once

#include <cstddef>
#include <cstdint>

namespace nd4
{

// The kind of a port, as stored in a class's port registry and used by the engine's typed port access.
enum IOKind : int32_t
{
    kAudioInput = 0,  // InputBuffer, HybridInputBuffer
    kAudioOutput = 1, // OutputBuffer
    kCVInput = 2,     // InputVar
    kCVOutput = 3,    // OutputVar, OutputLed
    kMidiInput = 4,   // InputMidi
    kMidiOutput = 5,  // OutputMidi
};

// An io id is the byte offset of a port inside its nd4 object; it designates the same port in every object of a
// class.
using IOId = int64_t;

// Capacity of every audio buffer of the system; an internal block never exceeds it.
inline constexpr std::size_t kAudioBufferSize = 256;

} // namespace nd4
