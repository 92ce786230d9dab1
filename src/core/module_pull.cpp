#include "core/synth_state.h"
#include "core/voltarium_module.h"

namespace Voltarium
{

void Module::PullProcess() noexcept
{
    SynthState& state = *_synthState;
    const std::uint64_t block = state.GetBlockCounter();
    if (_lastBlock == block)
        return;
    // Stamped first: a module reached again through a feedback path returns above, and its consumer reads what
    // it made in the previous block.
    _lastBlock = block;

    for (auto& [id, desc] : _audioInputs)
    {
        if (desc.producer != nullptr)
            desc.producer->PullProcess();
    }
    for (auto& [id, desc] : _varInputs)
    {
        if (desc.producer != nullptr)
            desc.producer->PullProcess();
        if (desc.slotCount >= desc.slots.size())
        {
            for (ModulationSlot& slot : desc.slots) // the usual case: a fixed count the compiler unrolls
            {
                if (slot.producer != nullptr)
                    slot.producer->PullProcess();
            }
        }
        else
        {
            for (std::size_t i = 0; i < desc.slotCount; ++i)
            {
                if (desc.slots[i].producer != nullptr)
                    desc.slots[i].producer->PullProcess();
            }
        }
    }
    for (auto& [id, desc] : _midiInputs)
    {
        if (desc.producer != nullptr)
            desc.producer->PullProcess();
    }

    state.ResetScratch();
    for (auto& [id, desc] : _audioInputs)
        desc.Gather(state);
    for (auto& [id, desc] : _varInputs)
        desc.Gather();

    _dsp->Process(state.GetBlockLength());

    for (auto& [id, desc] : _audioInputs)
        desc.PostProcess();
}

} // namespace Voltarium
