#include "core/synth_state.h"

#include <algorithm>
#include <cmath>

#include "core/module_services.h"
#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

std::uint64_t SynthState::BlockLengthForRate(float sampleRate) noexcept
{
    // Clamped before the conversion, so that no rate (NaN, infinity, out of range) gives an empty block or one
    // longer than the modules' buffers; the engine and every document compute it here so that they agree.
    const float frames = std::floor(sampleRate * 0.0005f);
    if (!(frames >= 1.0f))
        return 1;
    return static_cast<std::uint64_t>(std::min(frames, static_cast<float>(nd4::kAudioBufferSize)));
}

SynthState::SynthState(float sampleRate) : SynthState(sampleRate, BlockLengthForRate(sampleRate)) {}

SynthState::SynthState(float sampleRate, std::uint64_t blockLength)
    : _sampleRate(sampleRate), _blockLength(blockLength), _renderBlockLength(blockLength)
{
    _blockDuration = static_cast<float>(_blockLength) / _sampleRate;
    _blockRate = _sampleRate / static_cast<float>(_blockLength);
    _terminalModules.reserve(kListReserve);
    _audioInputModules.reserve(kListReserve);
    _schedule.reserve(kListReserve);
    _mutex = orx::MutexNew();
}

SynthState::~SynthState()
{
    orx::MutexLock(_mutex);
    SetStopped();
    ProcessOperations();
    FinishRetiring();
    // Let go of the audio side first (wires, then the running list), so that dropping the table's references
    // below is what frees each module.
    for (auto& [module, entry] : _modules)
        DetachInputs(*module);
    while (_runningHead != nullptr)
    {
        ModuleEntry* entry = _runningHead;
        UnlinkModule(entry);
        entry->module->Release();
    }
    for (auto& [module, entry] : _modules)
    {
        delete entry;
        module->Release();
    }
    _modules.clear();
    for (SynthStateListStorage* storage : _spentLists)
        delete storage;
    _spentLists.clear();
    orx::MutexUnlock(_mutex);
    orx::MutexDeleteAndClear(_mutex);
}

void SynthState::SetSampleRate(float sampleRate, std::uint64_t blockLength)
{
    orx::ScopedMutexLock lock(_mutex);
    _sampleRate = sampleRate;
    _blockLength = blockLength;
    _blockDuration = static_cast<float>(_blockLength) / _sampleRate;
    _blockRate = _sampleRate / static_cast<float>(_blockLength);
    // Running, the change is applied on the audio thread: what it will allocate is allocated here. The audio side
    // cannot be applying the queue now (the mutex is held), so each object's rate is the one it is re-timed from.
    if (IsRunning())
    {
        for (auto& [module, entry] : _modules)
        {
            nd4::ModuleBase* dsp = module->GetDSPBase();
            if (dsp != nullptr && dsp->sampleRate != sampleRate)
                dsp->ReserveForSampleRate(sampleRate);
        }
    }
    // One rate change waiting is enough: the last rate wins, and the storage reserved matches it.
    for (Operation& queued : _operations)
    {
        if (queued.code == kOpSetSampleRate)
        {
            queued.sampleRate = sampleRate;
            queued.blockLength = blockLength;
            ApplyQueueWhenStopped();
            return;
        }
    }
    Operation op;
    op.code = kOpSetSampleRate;
    op.sampleRate = sampleRate;
    op.blockLength = blockLength;
    Queue(op);
    ApplyQueueWhenStopped();
}

void SynthState::ResetModules()
{
    orx::ScopedMutexLock lock(_mutex);
    PushBackOperation(kOpResetModules);
    ApplyQueueWhenStopped();
}

ModuleEntry* SynthState::FindEntry(Module* module) const
{
    const auto found = _modules.find(module);
    return found != _modules.end() ? found->second : nullptr;
}

ModuleEntry* SynthState::FindLiveEntry(Module* module) const
{
    ModuleEntry* entry = FindEntry(module);
    return entry != nullptr && !entry->removed ? entry : nullptr;
}

std::size_t SynthState::GetModuleCount() const
{
    return _modules.size();
}

void SynthState::AddModule(Module* module)
{
    if (module == nullptr)
        return;
    orx::ScopedMutexLock lock(_mutex);
    if (FindEntry(module) != nullptr)
    {
        ORX_LOG("module %p is already in the synth", static_cast<void*>(module));
        return;
    }
    module->AddRef(); // module table
    module->AddRef(); // running list

    auto* entry = new ModuleEntry();
    entry->module = module;
    entry->audioInput = dynamic_cast<AudioInputModule*>(module);
    entry->terminal = module->IsTerminal();
    _modules.emplace(module, entry);

    if (auto* midiInput = dynamic_cast<MidiInputModule*>(module))
    {
        if (nd4::InputMidi* port = midiInput->GetMidiInput())
            port->source = &_midiOutput;
    }
    if (auto* sync = dynamic_cast<ExternalSyncModule*>(module))
        sync->SetTransport(&_transport);

    PrepareListRoom(*entry);
    PushBackOperation(kOpAddModule, entry);
    ApplyQueueWhenStopped();
}

void SynthState::PrepareListRoom(const ModuleEntry& entry)
{
    // An empty queue has been applied: no storage handed over is still in the audio side's hands.
    if (_operations.empty())
    {
        for (SynthStateListStorage* storage : _spentLists)
            delete storage;
        _spentLists.clear();
    }
    _terminalCount += entry.terminal ? 1 : 0;
    _audioInputCount += entry.audioInput != nullptr ? 1 : 0;
    // The schedule may hold every module of the table, removed ones included until they are released.
    if (std::max({_terminalCount, _audioInputCount, _modules.size()}) <= _listRoom)
        return;
    // Queued before the addition: the audio side has the room when it links the module.
    auto* storage = new SynthStateListStorage();
    _spentLists.push_back(storage);
    _listRoom *= 2;
    storage->terminalModules.reserve(_listRoom);
    storage->audioInputModules.reserve(_listRoom);
    storage->schedule.reserve(_listRoom);
    Operation op;
    op.code = kOpAdoptLargerLists;
    op.lists = storage;
    Queue(op);
}

void SynthState::RemoveModule(Module* module)
{
    orx::ScopedMutexLock lock(_mutex);
    ModuleEntry* entry = FindEntry(module);
    if (entry == nullptr || entry->removed)
    {
        kx4::os::LogText("SynthState::RemoveModule called with unknown module: %p\n", static_cast<void*>(module));
        return;
    }

    // Collect first: each Disconnect changes the records being walked.
    std::vector<Connection> wires = GetIncomingConnections(module);
    for (auto& [other, otherEntry] : _modules)
    {
        if (otherEntry == entry)
            continue;
        for (const auto& [key, source] : otherEntry->incoming)
        {
            if (source.producer == entry)
                wires.push_back({module, source.output, other, key.input, key.modulationIndex});
        }
    }
    for (const Connection& wire : wires)
        Disconnect(wire.producer, wire.output, wire.consumer, wire.input, wire.modulationIndex);

    entry->removed = true;
    _terminalCount -= entry->terminal ? 1 : 0;
    _audioInputCount -= entry->audioInput != nullptr ? 1 : 0;
    PushBackOperation(kOpRemoveModule, entry);
    ApplyQueueWhenStopped();
}

void SynthState::ReleaseUnusedModules()
{
    orx::ScopedMutexLock lock(_mutex);
    for (auto it = _modules.begin(); it != _modules.end();)
    {
        Module* module = it->first;
        // Only the table's reference is left: the audio side (running list, wires, queued operations) has let go.
        if (module->GetRefCount() == 1)
        {
            delete it->second;
            it = _modules.erase(it);
            module->Release();
        }
        else
        {
            ++it;
        }
    }
}

void SynthState::SetGlobalMidiSettings(const GlobalMidiSettings& settings)
{
    orx::ScopedMutexLock lock(_mutex);
    _globalMidiSettings = settings;
    PushBackOperation(kOpGlobalMidiSettingsChanged);
    ApplyQueueWhenStopped();
}

void SynthState::PushBackOperation(std::int32_t code)
{
    PushBackOperation(code, nullptr);
}

void SynthState::PushBackOperation(std::int32_t code, ModuleEntry* entry)
{
    orx::ScopedMutexLock lock(_mutex);
    Operation op;
    op.code = code;
    op.entry = entry;
    Queue(op);
}

void SynthState::Queue(const Operation& op)
{
    _operations.push_back(op);
    _pending.store(true, std::memory_order_release);
}

void SynthState::ApplyQueueWhenStopped() noexcept
{
    if (!IsRunning())
        ProcessOperations();
}

void SynthState::TryProcessOperations() noexcept
{
    if (!_pending.load(std::memory_order_acquire))
        return;
    if (orx::MutexTryLock(_mutex))
    {
        _applyingOnAudioThread = true;
        ProcessOperations();
        _applyingOnAudioThread = false;
        orx::MutexUnlock(_mutex);
    }
}

} // namespace Voltarium
