#include "core/synth_state.h"
#include "core/voltarium_module.h"

namespace Voltarium
{
namespace
{

void PullProducer(Module* producer) noexcept
{
    if (producer != nullptr)
        producer->PullProcess();
}

} // namespace

void Module::PullProcess() noexcept
{
    SynthState& state = *_synthState;
    const std::uint64_t block = state.GetBlockCounter();
    if (_lastBlock == block)
        return;
    // Stamped first: a module reached again through a feedback path returns above, and its consumer reads what
    // it made in the previous block.
    _lastBlock = block;

    for (AudioInputDesc* desc : _audioInputList)
        PullProducer(desc->producer);
    for (VarInputDesc* desc : _varInputList)
    {
        PullProducer(desc->producer);
        if (desc->slotCount >= desc->slots.size())
        {
            for (ModulationSlot& slot : desc->slots) // the usual case: a fixed count the compiler unrolls
                PullProducer(slot.producer);
        }
        else
        {
            for (std::size_t i = 0; i < desc->slotCount; ++i)
                PullProducer(desc->slots[i].producer);
        }
    }
    for (MidiInputDesc* desc : _midiInputList)
        PullProducer(desc->producer);
    RunBlock();
}

bool Module::RunBlock() noexcept
{
    // The usual block: every audio input reads its producer as it is and every CV input takes its value as it is.
    // Checked here, with nothing else to keep across the body's call, so that it costs only the checks; anything
    // else goes the whole way (the checks change nothing, and the plain CV gathering gives the same on a repeat).
    SynthState& state = *_synthState;
    const std::size_t frames = state.GetRenderBlockLength();
    for (AudioInputDesc* desc : _audioInputList)
    {
        if (!desc->IsSettledDirectRead(frames)) [[unlikely]]
            return RunBlockGathering(frames);
    }
    for (VarInputDesc* desc : _varInputList)
    {
        if (!desc->TryGatherPlain()) [[unlikely]]
            return RunBlockGathering(frames);
    }
    state.ResetScratch();
    _dsp->Process(frames);
    return false;
}

bool Module::RunBlockGathering(std::size_t frames) noexcept
{
    SynthState& state = *_synthState;
    state.ResetScratch();
    bool gathered = false; // whether any audio input took the full gathering, which a fade may need to finish
    for (AudioInputDesc* desc : _audioInputList)
    {
        if (!desc->IsSettledDirectRead(frames))
        {
            desc->Gather(state);
            gathered = true;
        }
    }
    for (VarInputDesc* desc : _varInputList)
    {
        if (!desc->TryGatherPlain())
            desc->Gather();
    }

    _dsp->Process(frames);

    if (!gathered)
        return false;
    bool rewired = false;
    for (AudioInputDesc* desc : _audioInputList)
    {
        if (desc->NeedsPostProcess()) [[unlikely]]
        {
            rewired |= desc->transition == 3; // the fade-out ends by letting go of the producer
            desc->PostProcess();
        }
    }
    return rewired;
}

} // namespace Voltarium
