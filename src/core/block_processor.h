#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/block_fifo.h"
#include "core/diagnostic_writer.h"
#include "core/host_transport.h"
#include "engine_interface/midi_event_list.h"
#include "engine_interface/process_time_info.h"

namespace Voltarium
{

class SynthState;

/** Renders a running graph into host buffers: the block processing under the engine object.

    Process bridges host buffers of any length and the graph's fixed internal blocks of floor(0.0005 x rate)
    frames, through two-channel input and output FIFOs: the graph always renders whole blocks, the host always
    receives the frames it asked for, one block late. Per rendered block the host MIDI and transport go to the
    graph and every module runs once, after its producers.

    The graph it renders (the running graph) is not owned. Replacing it publishes the new graph in one atomic
    store and does not wait for the audio thread; the audio thread re-primes the FIFOs itself on the first call
    that sees the new graph. The caller keeps a replaced graph alive until the audio thread has certainly left
    it: it takes a retire ticket right after the swap and destroys the graph only once the ticket is reached. */
class BlockProcessor
{
public:
    static constexpr std::uint64_t kMaxFramesPerCall = 2048;
    static constexpr std::size_t kMaxChannels = BlockFifo::kChannels;
    static constexpr float kDefaultSampleRate = 44100.0f;

    BlockProcessor();
    ~BlockProcessor();

    BlockProcessor(const BlockProcessor&) = delete;
    BlockProcessor& operator=(const BlockProcessor&) = delete;

    /** Stores the rate and its block length, re-times a running graph built for another rate and re-primes the
        FIFOs. */
    bool Initialize(float sampleRate);
    void Terminate();
    /** A new rate re-times the running graph and prepares its modules; the same rate resets them. Either way the
        FIFOs are re-primed. */
    void SamplingRateChanged(float sampleRate);
    /** One internal block. */
    std::uint64_t GetLatency() { return GetBlockLength(); }

    std::int64_t Process(MidiEventList* midi, void* reserved, float** inputs, float** outputs, std::uint64_t frames,
                         std::uint64_t inputCount, std::uint64_t outputCount, ProcessTimeInfo* timeInfo) noexcept;

    /** Makes a graph the rendered one (null for none) in one atomic store: the new one is set running, then
        published, then the previous one is stopped; the audio thread re-primes the FIFOs on its first call with
        the new graph. A graph built for another rate or block length is refused (false, with a line on the
        error stream) and leaves no graph running. Answers the previous graph through `previous` when given. */
    bool SetRunningSynthState(SynthState* state, SynthState** previous = nullptr);
    SynthState* GetRunningSynthState() const noexcept { return _running.load(std::memory_order_acquire); }

    /** Taken after replacing the running graph: counts the host calls begun so far. Every later call sees the
        new graph. */
    std::uint64_t TakeRetireTicket() const noexcept { return _callsBegun.load(std::memory_order_seq_cst); }
    /** True once every host call begun before the ticket was taken has returned, so the audio thread can no
        longer touch a graph replaced before it; from then on that graph may be destroyed. */
    bool IsRetireTicketReached(std::uint64_t ticket) const noexcept
    {
        return _callsEnded.load(std::memory_order_acquire) >= ticket;
    }

    float GetSampleRate() const noexcept { return _sampleRate; }
    std::uint64_t GetBlockLength() const noexcept { return _blockLength.load(std::memory_order_acquire); }

private:
    void ProcessSlice(float** inputs, float** outputs, std::uint64_t offset, std::uint64_t frames,
                      std::size_t inputCount, std::size_t outputCount, SynthState* graph,
                      const ProcessTimeInfo* timeInfo) noexcept;
    void RenderBlock(SynthState* graph, std::size_t inputCount, std::size_t outputCount,
                     const ProcessTimeInfo* timeInfo) noexcept;
    /** Stores the rate and block length and passes them to the running graph when its timing differs. */
    void Retime(float sampleRate);
    void RequestReprime() noexcept { _reprimeRequested.store(true, std::memory_order_release); }

    DiagnosticWriter _diagnostics; ///< first and last: lines queued while processing get written out
    float _sampleRate = kDefaultSampleRate;
    /** Set by the editing thread; the audio thread takes it when it re-primes, which every rate change asks for. */
    std::atomic<std::uint64_t> _blockLength;
    std::uint64_t _renderLength; ///< audio thread only: the block length of the primed FIFOs
    BlockFifo _fifo;
    MidiEventList _hostMidi{MidiEventList::kInlineCapacity};
    float _staging[kMaxChannels][kMaxFramesPerCall] = {};
    HostTransportTracker _transport;
    std::atomic<SynthState*> _running{nullptr};
    std::atomic<std::uint64_t> _callsBegun{0}; ///< counted before the running graph is read
    std::atomic<std::uint64_t> _callsEnded{0}; ///< counted once the call let go of its graph
    std::atomic<bool> _reprimeRequested{true};
    SynthState* _lastGraph = nullptr; ///< audio thread only: the graph of the previous call
};

} // namespace Voltarium
