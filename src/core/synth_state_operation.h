#pragma once

#include <cstdint>
#include <vector>

namespace Voltarium
{

class Module;
class AudioInputModule;
struct ModuleEntry;

/** Storage for the audio side's module lists, prepared larger on the editing side. Applying the operation swaps
    it in; the storage then holds the old lists, which the editing side frees once the queue has been applied. */
struct SynthStateListStorage
{
    std::vector<Module*> terminalModules;
    std::vector<AudioInputModule*> audioInputModules;
    std::vector<Module*> schedule;
};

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
    kOpAdoptLargerLists = 64, ///< internal: never recorded, so far from the numbered ones
    kOpSetSampleRate = 65,    ///< internal: re-times every module between two blocks
    kOpResetModules = 66,     ///< internal: resets every module between two blocks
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
    SynthStateListStorage* lists = nullptr; ///< adopt larger lists
    float sampleRate = 0.0f;                 ///< set sample rate
    std::uint64_t blockLength = 0;           ///< set sample rate
};

} // namespace Voltarium
