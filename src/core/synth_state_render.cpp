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
        if (module->_dsp->Message(nd4::kSetOutputBuffersKey, static_cast<double>(channels), buffers) != 0)
            accepted = true;
    }
    return accepted;
}

void SynthState::RenderBlock() noexcept
{
    ++_blockCounter;
    for (Module* module : _terminalModules)
        module->PullProcess();
    // Modules that no terminal module depends on still run once per block.
    for (ModuleEntry* entry = _runningHead; entry != nullptr; entry = entry->next)
    {
        if (entry->module->_lastBlock != _blockCounter)
            entry->module->PullProcess();
    }
    FinishRetiring();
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
