// What the graph does for each rendered block, on the audio thread.

#include "core/module_services.h"
#include "core/synth_state.h"
#include "core/voltarium_module.h"
#include "duredod4/ports/diagnostics.h"
#include "duredod4/ports/messages.h"

namespace Voltarium
{
namespace
{

// Where the scratch-pool check lives in the engine's own sources, quoted by its assertion line.
constexpr const char* kScratchAssertSource = "../src/core/module";
constexpr int kScratchAssertLine = 477;

} // namespace

void SynthState::SetInputBuffers(float** buffers, std::size_t channels) noexcept
{
    for (AudioInputModule* module : _audioInputModules)
        module->SetInputBuffers(buffers, channels);
}

bool SynthState::OfferOutputBuffers(float** buffers, std::size_t channels) noexcept
{
    bool accepted = false;
    for (Module* module : _terminalModules)
    {
        if (module->GetDSPBase()->Message(nd4::kSetOutputBuffersKey, static_cast<double>(channels), buffers) != 0)
            accepted = true;
    }
    return accepted;
}

void SynthState::RenderBlock() noexcept
{
    ++_blockCounter;
    if (_scheduleStale)
    {
        _scheduleFull = !RebuildSchedule();
        _scheduleStale = false;
    }
    if (!_scheduleFull) [[likely]]
    {
        for (Module* module : _schedule)
        {
            if (module->RunBlock()) [[unlikely]]
                _scheduleStale = true;
        }
    }
    else
    {
        // No room to write the order down (never expected: the room is reserved with every addition).
        for (Module* module : _terminalModules)
            module->PullProcess();
        for (ModuleEntry* entry = _runningHead; entry != nullptr; entry = entry->next)
        {
            if (!entry->module->HasRunInBlock(_blockCounter))
                entry->module->PullProcess();
        }
        _scheduleStale = true;
    }
    FinishRetiring();
}

bool SynthState::RebuildSchedule() noexcept
{
    ++_schedulePass;
    _schedule.clear();
    for (Module* module : _terminalModules)
    {
        if (!Schedule(module))
            return false;
    }
    // Modules that no terminal module depends on still run once per block.
    for (ModuleEntry* entry = _runningHead; entry != nullptr; entry = entry->next)
    {
        if (!Schedule(entry->module))
            return false;
    }
    return true;
}

bool SynthState::Schedule(Module* module) noexcept
{
    // Marked first: a module reached again through a feedback path is left where it is.
    if (module == nullptr || !module->MarkScheduled(_schedulePass))
        return true;
    bool fits = true;
    for (AudioInputDesc* desc : module->GetAudioInputList())
        fits = fits && Schedule(desc->producer);
    for (VarInputDesc* desc : module->GetCVInputList())
    {
        fits = fits && Schedule(desc->producer);
        for (std::size_t i = 0; i < desc->slotCount && i < desc->slots.size(); ++i)
            fits = fits && Schedule(desc->slots[i].producer);
    }
    for (MidiInputDesc* desc : module->GetMidiInputList())
        fits = fits && Schedule(desc->producer);
    if (!fits || _schedule.size() == _schedule.capacity())
        return false;
    _schedule.push_back(module);
    return true;
}

nd4::OutputBuffer* SynthState::TakeScratchBuffer() noexcept
{
    if (_scratchCount >= kScratchBufferCount)
    {
        nd4::ReportAssertFailed(kScratchAssertSource, kScratchAssertLine);
        return nullptr;
    }
    return &_scratch[_scratchCount++];
}

} // namespace Voltarium
