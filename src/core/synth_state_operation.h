#pragma once

#include <cstdint>

namespace Voltarium
{

class Module;
struct ModuleEntry;

/** What a queued graph operation does. The disconnection of a wire kind is its connection plus 5. */
enum OperationCode : std::int32_t
{
    kOpAddModule = 0,
    kOpRemoveModule = 1,
    kOpConnectCVToCV = 2,
    kOpConnectCVToAudio = 3,
    kOpConnectAudioToCV = 4,
    kOpConnectAudioToAudio = 5,
    kOpConnectMidiToMidi = 6,
    kOpDisconnectCVToCV = 7,
    kOpDisconnectCVToAudio = 8,
    kOpDisconnectAudioToCV = 9,
    kOpDisconnectAudioToAudio = 10,
    kOpDisconnectMidiToMidi = 11,
    kOpGlobalMidiSettingsChanged = 12,
};

inline constexpr std::int32_t kDisconnectOffset = 5;

/** One queued change of the graph's audio side. */
struct SynthStateOperation
{
    std::int32_t code = 0;
    ModuleEntry* entry = nullptr; ///< add and remove: the module's entry
    Module* producer = nullptr;   ///< wires
    std::uint64_t outputPort = 0; ///< io id of the producer's output
    Module* consumer = nullptr;   ///< wires
    std::uint64_t inputPort = 0;  ///< io id of the consumer's input
    std::int64_t modulationIndex = 0;
};

} // namespace Voltarium
