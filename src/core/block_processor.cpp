#include "core/block_processor.h"

#include <algorithm>
#include <cstdio>

#include "core/host_midi_block.h"
#include "core/scoped_no_denormals.h"
#include "core/synth_state.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

BlockProcessor::BlockProcessor()
    : _blockLength(SynthState::BlockLengthForRate(kDefaultSampleRate)), _renderLength(_blockLength.load())
{
}

BlockProcessor::~BlockProcessor() = default;

bool BlockProcessor::Initialize(float sampleRate)
{
    Retime(sampleRate);
    RequestReprime();
    return true;
}

void BlockProcessor::Terminate()
{
    SetRunningSynthState(nullptr);
}

void BlockProcessor::SamplingRateChanged(float sampleRate)
{
    if (sampleRate != _sampleRate)
        Retime(sampleRate);
    else if (SynthState* graph = GetRunningSynthState())
        graph->ResetModules();
    RequestReprime();
}

void BlockProcessor::Retime(float sampleRate)
{
    _sampleRate = sampleRate;
    const std::uint64_t blockLength = SynthState::BlockLengthForRate(sampleRate);
    _blockLength.store(blockLength, std::memory_order_release);
    // The running graph must render blocks of the length the FIFOs now move.
    SynthState* graph = GetRunningSynthState();
    if (graph != nullptr && (graph->GetSampleRate() != _sampleRate || graph->GetBlockLength() != blockLength))
        graph->SetSampleRate(_sampleRate, blockLength);
}

bool BlockProcessor::SetRunningSynthState(SynthState* state, SynthState** previous)
{
    bool accepted = true;
    if (state != nullptr && state->GetSampleRate() != _sampleRate)
    {
        kx4::os::LogText("Setting synth with bad sampling rate (got %f, expected %f)\n",
                               static_cast<double>(state->GetSampleRate()), static_cast<double>(_sampleRate));
        accepted = false;
    }
    else if (state != nullptr && state->GetBlockLength() != GetBlockLength())
    {
        kx4::os::LogText("Setting synth with bad buffer length (got %d, expected %d)\n",
                               static_cast<int>(state->GetBlockLength()), static_cast<int>(GetBlockLength()));
        accepted = false;
    }
    SynthState* next = accepted ? state : nullptr;
    // Running before it is published: edits made from here on go through its queue to the audio thread.
    if (next != nullptr)
        next->SetRunning();
    SynthState* replaced = _running.exchange(next, std::memory_order_seq_cst);
    if (replaced != nullptr && replaced != next)
        replaced->SetStopped();
    if (previous != nullptr)
        *previous = replaced != next ? replaced : nullptr;
    return accepted;
}

std::int64_t BlockProcessor::Process(MidiEventList* midi, void*, float** inputs, float** outputs, std::uint64_t frames,
                                     std::uint64_t inputCount, std::uint64_t outputCount,
                                     ProcessTimeInfo* timeInfo) noexcept
{
    ScopedNoDenormals noDenormals;
    // Counted before the graph is read, both in the single total order: a retire ticket taken after a swap
    // either counts this call, or this call reads the new graph.
    _callsBegun.fetch_add(1, std::memory_order_seq_cst);
    // Read the graph first: a graph made running together with a re-prime request then always sees the request.
    SynthState* graph = _running.load(std::memory_order_seq_cst);
    // A graph this thread has not rendered before starts on freshly primed FIFOs, whatever order the swap and
    // any explicit request arrive in.
    const bool newGraph = graph != _lastGraph;
    _lastGraph = graph;
    if (_reprimeRequested.exchange(false, std::memory_order_acq_rel) || newGraph)
    {
        // A new block length takes effect only here, with FIFOs emptied for it.
        _renderLength = _blockLength.load(std::memory_order_acquire);
        _fifo.Reprime();
        _transport.Forget();
    }
    const std::size_t channelsIn = inputs != nullptr ? std::min<std::uint64_t>(inputCount, kMaxChannels) : 0;
    const std::size_t channelsOut = outputs != nullptr ? std::min<std::uint64_t>(outputCount, kMaxChannels) : 0;

    // The list's own storage is used as it is: growing it would allocate on the audio thread.
    if (midi != nullptr)
    {
        for (std::uint64_t i = 0; i < midi->GetCount() && _hostMidi.GetCount() < _hostMidi.GetCapacity(); ++i)
            _hostMidi.Add(midi->At(i));
    }
    if (_fifo.NeedsPriming())
        _fifo.Prime(_renderLength);

    if (graph != nullptr)
        graph->TryProcessOperations();

    for (std::uint64_t done = 0; done < frames;)
    {
        const std::uint64_t slice = std::min(frames - done, kMaxFramesPerCall);
        ProcessSlice(inputs, outputs, done, slice, channelsIn, channelsOut, graph, timeInfo);
        done += slice;
    }
    _callsEnded.fetch_add(1, std::memory_order_release);
    return 1;
}

void BlockProcessor::ProcessSlice(float** inputs, float** outputs, std::uint64_t offset, std::uint64_t frames,
                                  std::size_t inputCount, std::size_t outputCount, SynthState* graph,
                                  const ProcessTimeInfo* timeInfo) noexcept
{
    // The host may pass one buffer as both input and output, so the input is taken before anything is written.
    for (std::size_t ch = 0; ch < inputCount; ++ch)
        std::copy_n(inputs[ch] + offset, frames, _staging[ch]);

    const std::uint64_t block = _renderLength;
    std::uint64_t delivered = 0;
    std::uint64_t consumed = 0;
    while (delivered < frames)
    {
        if (_fifo.outputAvailable == 0)
        {
            RenderBlock(graph, inputCount, outputCount, timeInfo);
            _hostMidi.Advance(static_cast<std::uint32_t>(block));
            _fifo.inputFill = 0;
            _fifo.outputAvailable = block;
            _fifo.readPosition = 0;
        }
        if (inputCount > 0 && consumed < frames)
        {
            const std::uint64_t n = std::min(block - _fifo.inputFill, frames - consumed);
            for (std::size_t ch = 0; ch < inputCount; ++ch)
                std::copy_n(_staging[ch] + consumed, n, _fifo.input[ch] + _fifo.inputFill);
            _fifo.inputFill += n;
            consumed += n;
        }
        const std::uint64_t n = std::min(frames - delivered, _fifo.outputAvailable);
        for (std::size_t ch = 0; ch < outputCount; ++ch)
            std::copy_n(_fifo.output[ch] + _fifo.readPosition, n, outputs[ch] + offset + delivered);
        _fifo.outputAvailable -= n;
        _fifo.readPosition += n;
        delivered += n;
    }
}

void BlockProcessor::RenderBlock(SynthState* graph, std::size_t inputCount, std::size_t outputCount,
                                 const ProcessTimeInfo* timeInfo) noexcept
{
    float* inputChannels[kMaxChannels] = {_fifo.input[0], _fifo.input[1]};
    float* outputChannels[kMaxChannels] = {_fifo.output[0], _fifo.output[1]};

    // A graph whose rate change still waits in its queue (its mutex was busy) sits out until it renders blocks of
    // the FIFOs' length.
    if (graph == nullptr || graph->GetRenderBlockLength() != _renderLength)
    {
        _fifo.SilenceOutput(_renderLength);
        return;
    }
    if (inputCount > 0)
        graph->SetInputBuffers(inputChannels, inputCount);
    // Only a graph with an output module that takes the buffers runs; otherwise the block is silence and its
    // MIDI is dropped.
    if (!graph->OfferOutputBuffers(outputChannels, outputCount))
    {
        _fifo.SilenceOutput(_renderLength);
        return;
    }
    nd4::OutputMidi& midi = graph->GetMidiOutput();
    midi.Clear();
    AppendHostEvents(midi, _hostMidi, _renderLength);
    _transport.Update(timeInfo, graph->GetTransport());
    graph->RenderBlock();
}

} // namespace Voltarium
