#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base_services.h"
#include "core/connection.h"
#include "core/global_midi_settings.h"
#include "core/module_entry.h"
#include "core/rc.h"
#include "core/synth_state_operation.h"
#include "duredod4/ports/audio_ports.h"
#include "duredod4/ports/midi_ports.h"

namespace Voltarium
{

class Module;
class AudioInputModule;

/** The module graph of one patch: its modules, the wires between their ports, and the lists the audio thread
    walks every block.

    Two threads meet here. The editing thread (interface, scripts, patch loading, undo) changes the graph; the
    audio thread renders it. Every edit is first recorded in the editing thread's own bookkeeping (module table,
    connection records) and then, as an Operation, queued for the audio side (module lists, port sources, input
    descriptions). While the graph is running the audio thread applies the queue at the start of a host call when
    it can take the state mutex without waiting; while it is stopped every edit applies the queue before it
    returns.

    Lifetime of modules. The graph holds references: one for the module table (editing side) and one per audio-
    side holder: the running list and every input description wired to the module. A removed module is therefore
    freed by ReleaseUnusedModules only once the audio side has let go of it, which happens on the audio thread,
    after the block in which its consumers faded it out. The audio thread itself never drops the last reference.

    A stopped graph applies edits on the editing thread, so a graph is edited only while it runs or once the
    audio thread has certainly left it (a replaced graph is retired, not edited). The audio side's two lists
    reserve room for kListReserve modules each; an addition beyond that first queues larger lists, prepared on the
    editing side, so that the audio thread never allocates or frees them.

    Diagnostics are single lines on the standard error stream; the failing step then changes nothing. Lines of
    operations applied on the audio thread go out as that thread's lines (kx4::os::LogTextRealTime). */
class SynthState : public RC
{
public:
    /** Host transport as seen by the patch, refreshed once per rendered block. */
    struct TransportInfo
    {
        bool playing = false;
        bool restart = false; ///< playback (re)started at or before the last position
        bool started = false; ///< playing went on in this block
        bool stopped = false; ///< playing went off in this block
        double tempo = 120.0; ///< beats per minute
    };

    using Operation = SynthStateOperation;

    static constexpr std::size_t kScratchBufferCount = 128;
    static constexpr std::size_t kListReserve = 1000;

    /** The internal block length for a sample rate: floor(0.0005 x rate) in single precision, 1 to 256. */
    static std::uint64_t BlockLengthForRate(float sampleRate) noexcept;

    explicit SynthState(float sampleRate);
    SynthState(float sampleRate, std::uint64_t blockLength);
    ~SynthState() override;

    // ---------------------------------------------------------------------------------------------------------
    // Timing

    // The timing the graph is set to (editing thread): what new modules are built for and the engine checks.
    float GetSampleRate() const noexcept { return _sampleRate; }
    std::uint64_t GetBlockLength() const noexcept { return _blockLength; }
    float GetBlockDuration() const noexcept { return _blockDuration; }
    float GetBlockRate() const noexcept { return _blockRate; }
    /** The length blocks are rendered with now (audio thread, or while stopped). It follows GetBlockLength once the
        queue holding the rate change has been applied. */
    std::uint64_t GetRenderBlockLength() const noexcept { return _renderBlockLength; }
    /** Number of the block being rendered; 1 before the first. Modules stamp themselves with it. */
    std::uint64_t GetBlockCounter() const noexcept { return _blockCounter; }

    /** Sets the rate and block length. Every module's DSP object is prepared for a new rate and reset, between two
        blocks: like any edit, through the queue while running. Storage the new rate needs is reserved here, on the
        editing thread, so that applying the change on the audio thread does not allocate. */
    void SetSampleRate(float sampleRate, std::uint64_t blockLength);
    /** Resets every module's DSP object, between two blocks (queued while running). */
    void ResetModules();

    // ---------------------------------------------------------------------------------------------------------
    // Editing (editing thread). Each takes the state mutex and, while stopped, applies the queue.

    /** Adds a module; the graph takes its own references. */
    void AddModule(Module* module);
    /** Disconnects every wire of the module and takes it out of the rendered lists. It stays in the module table
        until ReleaseUnusedModules finds nothing else holding it. */
    void RemoveModule(Module* module);
    /** Frees every module that only the module table still holds. */
    void ReleaseUnusedModules();

    /** Wires an output to an input (or to modulation slot 1-4 of a CV input). Old port names are translated.
        A request that cannot be wired is reported and leaves no record; answers whether it was recorded. */
    bool Connect(Module* producer, const std::string& output, Module* consumer, const std::string& input,
                 std::int64_t modulationIndex);
    /** Removes a wire made by Connect; answers whether one was removed. */
    bool Disconnect(Module* producer, const std::string& output, Module* consumer, const std::string& input,
                    std::int64_t modulationIndex);

    void SetGlobalMidiSettings(const GlobalMidiSettings& settings);
    const GlobalMidiSettings& GetGlobalMidiSettings() const noexcept { return _globalMidiSettings; }

    // ---------------------------------------------------------------------------------------------------------
    // Connection queries (editing thread, no lock). Names are not translated.

    bool IsConnected(const Endpoint& endpoint) const;
    /** The wire feeding one input; throws std::runtime_error when the module or the wire is unknown. */
    Connection GetIncomingConnections(const Endpoint& endpoint) const;
    /** Every wire into the module, by modulation index then input name; throws when the module is unknown. */
    std::vector<Connection> GetIncomingConnections(Module* consumer) const;
    /** Every wire of the graph, module by module. */
    std::vector<Connection> GetAllConnections() const;
    /** Modules of the table, removed ones included until released. */
    std::size_t GetModuleCount() const;

    // ---------------------------------------------------------------------------------------------------------
    // Running state and the operation queue

    /** Called when the graph becomes (or stops being) the one the engine renders. */
    void SetRunning() noexcept { _running.store(true, std::memory_order_release); }
    void SetStopped() noexcept { _running.store(false, std::memory_order_release); }
    bool IsRunning() const noexcept { return _running.load(std::memory_order_acquire); }
    /** True while queued operations wait; informative only. */
    bool HasPendingOperations() const noexcept { return _pending.load(std::memory_order_acquire); }

    void PushBackOperation(std::int32_t code);
    void PushBackOperation(std::int32_t code, ModuleEntry* entry);
    /** Resolves both port names to io ids and queues a wire operation; false (with a message) when the nd4
        object does not know a name. */
    bool PushBackWireOperation(std::int32_t code, ModuleEntry* producer, const std::string& output,
                               ModuleEntry* consumer, const std::string& input, std::int64_t modulationIndex);

    /** The audio thread's entry, once per host call: applies the queue when the state mutex is free. */
    void TryProcessOperations() noexcept;
    /** Applies the queue in order and empties it, keeping its storage. Caller holds the state mutex. */
    void ProcessOperations() noexcept;

    // ---------------------------------------------------------------------------------------------------------
    // Block rendering (audio thread)

    /** Hands the host input of the block to every audio-input module. */
    void SetInputBuffers(float** buffers, std::size_t channels) noexcept;
    /** Offers the output channels to every terminal module; true when at least one took them. */
    bool OfferOutputBuffers(float** buffers, std::size_t channels) noexcept;
    /** The per-block MIDI that modules with a MidiInputModule base read. */
    nd4::OutputMidi& GetMidiOutput() noexcept { return _midiOutput; }
    TransportInfo& GetTransport() noexcept { return _transport; }
    const TransportInfo& GetTransport() const noexcept { return _transport; }
    /** Counts the block, processes every running module once, each after its producers, and lets go of modules
        removed before the block.

        The order is that of a depth-first pull from the terminal modules (then from any running module not yet
        reached), producers in input order; a module reached again through a feedback path is not waited for, so
        its consumer reads what it made in the previous block. That order is worked out once per change of the
        graph into a flat schedule, which each block then walks. */
    void RenderBlock() noexcept;

    /** The audio side's lists; read them on the audio thread or while the graph is stopped. */
    const std::vector<Module*>& GetTerminalModules() const noexcept { return _terminalModules; }
    const std::vector<AudioInputModule*>& GetAudioInputModules() const noexcept { return _audioInputModules; }

    /** Scratch buffers for the inputs of the module being gathered: the k-th request gets buffer k. */
    void ResetScratch() noexcept { _scratchCount = 0; }
    /** The next scratch buffer, or null (with an assertion line) when all are handed out. */
    nd4::OutputBuffer* TakeScratchBuffer() noexcept;

    /** Releases a module reference held by the audio side; never the last one (the table holds that). */
    static void ReleaseAudioReference(Module* module) noexcept;
    /** Points an input description's producer field at a new producer, moving the audio side's reference. */
    static void SetProducer(Module*& field, Module* producer) noexcept;

private:
    ModuleEntry* FindEntry(Module* module) const;
    ModuleEntry* FindLiveEntry(Module* module) const;
    /** Appends one operation and marks the queue pending. Caller holds the state mutex. */
    void Queue(const Operation& op);
    void ApplyQueueWhenStopped() noexcept;
    /** Before an addition is queued: queues larger lists when the audio side's might be full, and frees lists the
        audio side has let go of. Caller holds the state mutex. */
    void PrepareListRoom(const ModuleEntry& entry);
    void AdoptLists(SynthStateListStorage& storage) noexcept;

    // Operation effects (audio side)
    void ApplyOperation(const Operation& op) noexcept;
    void LinkModule(ModuleEntry* entry) noexcept;
    void UnlinkModule(ModuleEntry* entry) noexcept;
    void FinishRetiring() noexcept;
    void ConnectCV(const Operation& op, bool fromAudio) noexcept;
    void ConnectCVToAudio(const Operation& op) noexcept;
    void ConnectAudioToAudio(const Operation& op) noexcept;
    void ConnectMidi(const Operation& op) noexcept;
    void DisconnectCV(const Operation& op) noexcept;
    void DisconnectAudio(const Operation& op) noexcept;
    void DisconnectMidi(const Operation& op) noexcept;
    void SendGlobalMidiSettings() noexcept;
    void ApplySampleRate(float sampleRate, std::uint64_t blockLength) noexcept;
    void ApplyResetModules() noexcept;

    /** Takes every wire of a module off the audio side at once: ports reset, producers released. */
    static void DetachInputs(Module& module) noexcept;

    /** Works out the processing order again into the schedule; false when the schedule's room ran out (the block
        is then pulled recursively). Audio side. */
    bool RebuildSchedule() noexcept;
    bool Schedule(Module* module) noexcept;

    float _sampleRate;
    std::uint64_t _blockLength;
    float _blockDuration = 0.0f;
    float _blockRate = 0.0f;
    std::uint64_t _renderBlockLength; ///< audio side: changed only when the queue is applied
    std::uint64_t _blockCounter = 1;
    std::atomic<bool> _running{false};

    std::vector<Module*> _terminalModules;
    std::vector<AudioInputModule*> _audioInputModules;
    // Audio side: every module a block runs, in order, rebuilt when the graph has changed. Its room is reserved
    // with the lists above, for every module of the table.
    std::vector<Module*> _schedule;
    bool _scheduleStale = true;
    bool _scheduleFull = false;
    std::uint64_t _schedulePass = 0;
    // Editing side: live modules of each list kind, the room the audio side's lists have or will have once the
    // queue is applied, and the storages queued or handed back by the audio side.
    std::size_t _terminalCount = 0;
    std::size_t _audioInputCount = 0;
    std::size_t _listRoom = kListReserve;
    std::vector<SynthStateListStorage*> _spentLists;
    nd4::OutputMidi _midiOutput;
    TransportInfo _transport;
    ModuleEntry* _runningHead = nullptr;
    ModuleEntry* _retiringHead = nullptr; ///< removed modules the audio side still holds

    std::unordered_map<Module*, ModuleEntry*> _modules;
    std::atomic<bool> _pending{false};
    std::vector<Operation> _operations;
    bool _applyingOnAudioThread = false; ///< operation lines go to the audio thread's log; guarded by the state mutex
    orx::MutexHandle _mutex = nullptr;
    GlobalMidiSettings _globalMidiSettings;

    std::array<nd4::OutputBuffer, kScratchBufferCount> _scratch;
    std::size_t _scratchCount = 0;
};

} // namespace Voltarium
