// The audio side of graph edits: applying queued operations to the module lists, ports and input descriptions.
// Runs on the audio thread while the graph is running, so nothing here allocates, locks, throws or writes to a
// stream: lines go out as the audio thread's (kx4::os::LogTextRealTime) then.

#include <algorithm>
#include <cstdarg>

#include "core/module_services.h"
#include "core/synth_state.h"
#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

namespace Voltarium
{
namespace
{

/** One operation line: handed to the audio thread's log when the operation runs there, else written at once. */
void ReportOperation(bool onAudioThread, const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

// Packs the variable arguments once so that both logs can take them as a list. The branch follows
// the thread: the audio thread's log may neither block nor allocate, while the editing side,
// applying operations on a stopped graph, can write directly.
void ReportOperation(bool onAudioThread, const char* format, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, format);
    if (onAudioThread)
        kx4::os::LogTextRealTimeList(format, arguments);
    else
        kx4::os::LogTextList(format, arguments);
    va_end(arguments);
}

/** The description of a port by io id; a missing one is reported with `format`, whose %p shows `module`. */
template <typename Ports>
auto* FindDescOrReport(const Ports& ports, std::uint64_t id, const char* format, const void* module,
                       bool onAudioThread) noexcept
{
    // Works for input and output tables of each wire kind, since it needs nothing but FindById.
    // Callers return on null before they change a field, so an operation with an unknown port
    // leaves the existing wire as it was. The format must take exactly one pointer.
    auto* desc = ports.FindById(id);
    if (desc == nullptr)
        ReportOperation(onAudioThread, format, module);
    return desc;
}

// Prints the zero-based slot number rather than the index it was given: an index of 5 is logged as
// 4, and -1 as -2.
void ReportModulationIndex(std::int64_t index, bool onAudioThread) noexcept
{
    ReportOperation(onAudioThread, "SynthState::ProcessOpConnectCVToCV: modulation index out of bounds (%d)\n",
                    static_cast<int>(index - 1));
}

} // namespace

// Null is accepted so that SetProducer can pass on whatever a field held before, including
// nothing.
void SynthState::ReleaseAudioReference(Module* module) noexcept
{
    if (module != nullptr)
        module->Release();
}

// Replaces a producer pointer together with the reference it stands for; null clears the field.
// The new producer gains its reference before the old one loses its own, so storing the same
// module again takes its count from 1 to 2 and back to 1, never through 0.
void SynthState::SetProducer(Module*& field, Module* producer) noexcept
{
    if (producer != nullptr)
        producer->AddRef();
    Module* previous = field;
    field = producer;
    ReleaseAudioReference(previous);
}

// Applies the whole queue in the order it was recorded, which matters because a wire can depend on
// an addition queued ahead of it. A non-empty queue marks the schedule stale, so RenderBlock works
// out the order anew before it runs another module.
void SynthState::ProcessOperations() noexcept
{
    if (!_operations.empty())
        _scheduleStale = true;
    for (const Operation& op : _operations)
        ApplyOperation(op);
    _operations.clear();
    // Cleared last and with release ordering, so a thread that reads false with acquire ordering
    // also sees the changes made above.
    _pending.store(false, std::memory_order_release);
}

// Carries out one operation. It also serves a stopped graph, so the cases that would need a fade
// ask IsRunning, and log lines follow _applyingOnAudioThread.
void SynthState::ApplyOperation(const Operation& op) noexcept
{
    switch (op.code)
    {
    case kOpAddModule:
        LinkModule(op.entry);
        break;
    case kOpRemoveModule:
        // Has to come before the retiring list is touched: it clears the entry's links, and `next`
        // is then reused to chain the entry into that list.
        UnlinkModule(op.entry);
        if (IsRunning())
        {
            // Consumers fade this module out during the next rendered block and still pull it; it is let go
            // after that block (FinishRetiring).
            op.entry->next = _retiringHead;
            _retiringHead = op.entry;
        }
        else
        {
            // With no block being rendered there is nothing to fade, so the module lets go of its
            // producers at once. This precedes the release, after which this side no longer holds
            // a reference to the module.
            DetachInputs(*op.entry->module);
            ReleaseAudioReference(op.entry->module);
        }
        break;
    case kOpConnectCVToCV:
        ConnectCV(op, false);
        break;
    case kOpConnectAudioToCV:
        ConnectCV(op, true);
        break;
    case kOpConnectCVToAudio:
        ConnectCVToAudio(op);
        break;
    case kOpConnectAudioToAudio:
        ConnectAudioToAudio(op);
        break;
    case kOpConnectMidiToMidi:
        ConnectMidi(op);
        break;
    // Both kinds share one path because undoing a CV wire touches the consumer's input alone; what
    // kind of output fed it no longer matters.
    case kOpDisconnectCVToCV:
    case kOpDisconnectAudioToCV:
        DisconnectCV(op);
        break;
    case kOpDisconnectCVToAudio:
    case kOpDisconnectAudioToAudio:
        DisconnectAudio(op);
        break;
    case kOpDisconnectMidiToMidi:
        DisconnectMidi(op);
        break;
    case kOpGlobalMidiSettingsChanged:
        SendGlobalMidiSettings();
        break;
    case kOpAdoptLargerLists:
        AdoptLists(*op.lists);
        break;
    case kOpSetSampleRate:
        ApplySampleRate(op.sampleRate, op.blockLength);
        break;
    case kOpResetModules:
        ApplyResetModules();
        break;
    // An unknown code is logged and skipped, and the rest of the queue still applies.
    default:
        ReportOperation(_applyingOnAudioThread, "unknown operation type in ProcessOperations: %d\n",
                        static_cast<int>(op.code));
        break;
    }
}

// Leaves each module that has a DSP base reset, whichever branch it takes. Going from 44100 to
// 48000 uses SetSampleRate; a second request for 48000 finds the rate equal and uses Reset.
void SynthState::ApplySampleRate(float sampleRate, std::uint64_t blockLength) noexcept
{
    _renderBlockLength = blockLength;
    // The table, not the running list: removed modules that are still faded out, and modules whose addition is
    // queued behind this change, run at the new rate too. The editing side changes the table only under the state
    // mutex, which is held here.
    for (auto& [module, entry] : _modules)
    {
        nd4::ModuleBase* dsp = module->GetDSPBase();
        if (dsp == nullptr)
            continue;
        // The shared SetSampleRate prepares (adopting the storage reserved for the rate) and resets only when the
        // rate changes; every module is reset.
        if (dsp->sampleRate != sampleRate)
            dsp->SetSampleRate(sampleRate);
        else
            dsp->Reset();
    }
}

// Walks the table for the same reason as ApplySampleRate: modules outside the running list are
// reset too. Those without a DSP base are skipped.
void SynthState::ApplyResetModules() noexcept
{
    for (auto& [module, entry] : _modules)
    {
        if (module->GetDSPBase() != nullptr)
            module->GetDSPBase()->Reset();
    }
}

// Puts the entry at the head of the running list, so the newest module comes first: adding A, B, C
// gives C, B, A. The entry must not be linked already. No reference is taken here although removal
// releases one, so the audio side's reference has to be held before the addition is applied.
void SynthState::LinkModule(ModuleEntry* entry) noexcept
{
    entry->previous = nullptr;
    entry->next = _runningHead;
    if (_runningHead != nullptr)
        _runningHead->previous = entry;
    _runningHead = entry;
    // The editing side queued larger lists before any addition that could overflow these.
    if (entry->terminal)
        _terminalModules.push_back(entry->module);
    if (entry->audioInput != nullptr)
        _audioInputModules.push_back(entry->audioInput);
}

// Both lists keep their contents and order while gaining the larger capacity. The schedule is
// different: its contents are dropped and only the roomier vector is taken over, so it must be
// rebuilt before the next block runs.
void SynthState::AdoptLists(SynthStateListStorage& storage) noexcept
{
    // Copies within the reserved room and swaps: nothing is allocated or freed here.
    storage.terminalModules.assign(_terminalModules.begin(), _terminalModules.end());
    storage.audioInputModules.assign(_audioInputModules.begin(), _audioInputModules.end());
    _terminalModules.swap(storage.terminalModules);
    _audioInputModules.swap(storage.audioInputModules);
    _schedule.clear();
    _schedule.swap(storage.schedule);
    _scheduleStale = true;
}

// Takes the entry out of the running list and out of the terminal and audio input lists, keeping
// the order of the remaining modules. The head moves only if this entry is the head, so an entry
// that is not linked leaves the list unchanged. Erasing from a vector shifts elements but
// allocates nothing.
void SynthState::UnlinkModule(ModuleEntry* entry) noexcept
{
    if (entry->previous != nullptr)
        entry->previous->next = entry->next;
    else if (_runningHead == entry)
        _runningHead = entry->next;
    if (entry->next != nullptr)
        entry->next->previous = entry->previous;
    entry->previous = nullptr;
    entry->next = nullptr;

    if (entry->terminal)
    {
        const auto found = std::find(_terminalModules.begin(), _terminalModules.end(), entry->module);
        if (found != _terminalModules.end())
            _terminalModules.erase(found);
    }
    if (entry->audioInput != nullptr)
    {
        const auto found = std::find(_audioInputModules.begin(), _audioInputModules.end(), entry->audioInput);
        if (found != _audioInputModules.end())
            _audioInputModules.erase(found);
    }
}

// Called at the end of RenderBlock, once the consumers have had their block to fade the removed
// modules out. An empty list costs one comparison.
void SynthState::FinishRetiring() noexcept
{
    while (_retiringHead != nullptr)
    {
        // The order just run can still name this module, reached through a consumer that was
        // fading it out. Marking it stale makes the next RenderBlock rebuild the order before it
        // could use a pointer released here.
        _scheduleStale = true;
        ModuleEntry* entry = _retiringHead;
        _retiringHead = entry->next;
        entry->next = nullptr;
        DetachInputs(*entry->module);
        // The last touch of the module on this side; the table's reference keeps it alive for the editing thread.
        ReleaseAudioReference(entry->module);
    }
}

// Drops the references a module holds on its producers. Without this, two modules wired into each
// other would each keep the other alive after both were removed. In each loop the read pointer is
// moved away first and the producer released after, because the release may end the life of the
// memory being read.
void SynthState::DetachInputs(Module& module) noexcept
{
    for (auto& [id, desc] : module.GetCVInputs())
    {
        // An input without a wire reads its own stored value, so the pointer stays usable at all
        // times.
        desc.valueSource = &desc.value;
        SetProducer(desc.producer, nullptr);
        for (ModulationSlot& slot : desc.slots)
        {
            slot.source = &slot.unconnected;
            SetProducer(slot.producer, nullptr);
        }
        desc.wiredSlots = 0;
    }
    for (auto& [id, desc] : module.GetAudioInputs())
    {
        // A transition can be under way even with no producer set, so only an input with neither
        // is passed over.
        if (desc.producer == nullptr && desc.transition == 0)
            continue;
        if (desc.port != nullptr)
            desc.port->ResetSource();
        desc.cvSource = nullptr;
        desc.pendingBuffer = nullptr;
        desc.transition = 0;
        SetProducer(desc.producer, nullptr);
    }
    for (auto& [id, desc] : module.GetMidiInputs())
    {
        if (desc.producer == nullptr)
            continue;
        // An unwired MIDI input points at the shared empty buffer rather than at null.
        if (desc.port != nullptr)
            desc.port->source = &nd4::EmptyMidiBuffer;
        SetProducer(desc.producer, nullptr);
    }
}

// Points a CV input straight at the memory where the producer keeps its value. Index 0 is the
// input's main source, and 1 to 4 select one of its modulation slots.
void SynthState::ConnectCV(const Operation& op, bool fromAudio) noexcept
{
    VarInputDesc* desc =
        FindDescOrReport(op.consumer->GetCVInputs(), op.inputPort,
                         "SynthState::ProcessOpConnectCVToCV: could not find input description for module at %p\n",
                         op.consumer, _applyingOnAudioThread);
    if (desc == nullptr)
        return;
    float* value = nullptr;
    if (fromAudio)
    {
        const AudioOutputDesc* out = op.producer->GetAudioOutputs().FindById(op.outputPort);
        // An audio output has no single value, so the CV input is pointed at the first sample of
        // its buffer.
        value = out != nullptr ? &out->port->samples[0] : nullptr;
    }
    else
    {
        const CVOutputDesc* out = op.producer->GetCVOutputs().FindById(op.outputPort);
        value = out != nullptr ? out->port->valuePtr : nullptr;
    }
    // Covers an unknown output id as well as a CV output without a value pointer. Nothing has been
    // changed yet, so the former source stays in place.
    if (value == nullptr)
    {
        ReportOperation(_applyingOnAudioThread,
                        "SynthState::ProcessOpConnectCVToCV: could not find output description for module at %p\n",
                        static_cast<const void*>(op.producer));
        return;
    }
    const std::int32_t kind = fromAudio ? kSourceAudioOutput : kSourceCVOutput;
    if (op.modulationIndex == 0)
    {
        SetProducer(desc->producer, op.producer);
        desc->sourceKind = kind;
        desc->valueSource = value;
    }
    else if (op.modulationIndex >= 1 && op.modulationIndex <= 4)
    {
        const std::size_t index = static_cast<std::size_t>(op.modulationIndex - 1);
        ModulationSlot& slot = desc->slots[index];
        // Runs only when the slot goes from unwired to wired; replacing the wire of an occupied
        // slot skips it. The bit is the test, so it is set afterwards.
        if ((desc->wiredSlots & (1u << index)) == 0)
            slot.CatchUp(_blockCounter, !desc->restart);
        // One bit per slot: index 3 is slot 2 and sets the value 4.
        desc->wiredSlots |= 1u << index;
        SetProducer(slot.producer, op.producer);
        slot.sourceKind = kind;
        slot.source = value;
    }
    else
    {
        // Connect refuses such an index before queueing, but PushBackWireOperation queues whatever
        // it is given, so the range is checked here as well.
        ReportModulationIndex(op.modulationIndex, _applyingOnAudioThread);
    }
}

// Feeds an audio input from a CV output. Both ports are looked up before anything changes, so a
// failed lookup keeps the old wire.
void SynthState::ConnectCVToAudio(const Operation& op) noexcept
{
    AudioInputDesc* desc =
        FindDescOrReport(op.consumer->GetAudioInputs(), op.inputPort,
                         "SynthState::ProcessOpConnectCVToAudio: could not find input description for module at %p\n",
                         op.consumer, _applyingOnAudioThread);
    if (desc == nullptr)
        return;
    const CVOutputDesc* out =
        FindDescOrReport(op.producer->GetCVOutputs(), op.outputPort,
                         "SynthState::ProcessOpConnectCVToAudio: could not find output description for module at %p\n",
                         op.producer, _applyingOnAudioThread);
    if (out == nullptr)
        return;
    // The port may still read the buffer of an audio wire this one replaces; it lets go of that buffer before the
    // old producer can be released.
    desc->port->ResetSource();
    desc->pendingBuffer = nullptr;
    SetProducer(desc->producer, op.producer);
    desc->sourceKind = kSourceCVOutput;
    desc->cvSource = out->port;
    desc->transition = IsRunning() ? 1 : 2;
}

// Feeds an audio input from another module's buffer. The port moves to the new buffer before
// SetProducer can release the old producer, and the CV source is cleared so that nothing of a
// former CV wire remains.
void SynthState::ConnectAudioToAudio(const Operation& op) noexcept
{
    AudioInputDesc* desc = FindDescOrReport(
        op.consumer->GetAudioInputs(), op.inputPort,
        "SynthState::ProcessOpConnectAudioToAudio: could not find input description for module at %p\n", op.consumer,
        _applyingOnAudioThread);
    if (desc == nullptr)
        return;
    const AudioOutputDesc* out = FindDescOrReport(
        op.producer->GetAudioOutputs(), op.outputPort,
        "SynthState::ProcessOpConnectAudioToAudio: could not find output description for module at %p\n", op.producer,
        _applyingOnAudioThread);
    if (out == nullptr)
        return;
    desc->port->SetSource(out->port);
    SetProducer(desc->producer, op.producer);
    desc->sourceKind = kSourceAudioOutput;
    desc->cvSource = nullptr;
    desc->pendingBuffer = nullptr;
    desc->transition = IsRunning() ? 1 : 2;
}

// MIDI wires have no transition: the new source takes effect at once, even while running. The port
// is redirected before the old producer can be released.
void SynthState::ConnectMidi(const Operation& op) noexcept
{
    MidiInputDesc* desc =
        FindDescOrReport(op.consumer->GetMidiInputs(), op.inputPort,
                         "SynthState::ProcessOpConnectMidiToMidi: could not find input description for module at %p\n",
                         op.consumer, _applyingOnAudioThread);
    if (desc == nullptr)
        return;
    const MidiOutputDesc* out =
        FindDescOrReport(op.producer->GetMidiOutputs(), op.outputPort,
                         "SynthState::ProcessOpConnectMidiToMidi: could not find output description for module at %p\n",
                         op.producer, _applyingOnAudioThread);
    if (out == nullptr)
        return;
    desc->port->source = out->port;
    SetProducer(desc->producer, op.producer);
}

// Does not compare op.producer with the current one; Disconnect has already matched the wire
// against its record before queueing this.
void SynthState::DisconnectCV(const Operation& op) noexcept
{
    VarInputDesc* desc =
        FindDescOrReport(op.consumer->GetCVInputs(), op.inputPort,
                         "SynthState::ProcessOpDisconnectCVToCV: could not find input description for module at %p\n",
                         op.consumer, _applyingOnAudioThread);
    if (desc == nullptr)
        return;
    if (op.modulationIndex == 0)
    {
        desc->valueSource = &desc->value;
        SetProducer(desc->producer, nullptr);
    }
    else if (op.modulationIndex >= 1 && op.modulationIndex <= 4)
    {
        const std::size_t index = static_cast<std::size_t>(op.modulationIndex - 1);
        ModulationSlot& slot = desc->slots[index];
        slot.source = &slot.unconnected;
        // Notes when the slot stopped being fed. A slot disconnected at block 100 and wired again
        // at block 140 has 100 stored here when ConnectCV passes 140 to CatchUp.
        slot.lastGathered = _blockCounter;
        // Clears this slot's bit alone: with slots 0 and 2 wired the mask is 5, and removing slot
        // 2 leaves 1.
        desc->wiredSlots &= ~(1u << index);
        SetProducer(slot.producer, nullptr);
    }
    else
    {
        ReportModulationIndex(op.modulationIndex, _applyingOnAudioThread);
    }
}

// A running graph only marks the wire here. The producer and its reference stay in the
// description, so the schedule still includes it and its samples remain readable during the fade.
// A stopped graph takes the wire down completely.
void SynthState::DisconnectAudio(const Operation& op) noexcept
{
    AudioInputDesc* desc = FindDescOrReport(
        op.consumer->GetAudioInputs(), op.inputPort,
        "SynthState::ProcessOpDisconnectAudioToAudio: could not find input description for module at %p\n", op.consumer,
        _applyingOnAudioThread);
    if (desc == nullptr)
        return;
    if (IsRunning())
    {
        // Faded out during the next rendered block, then completed by AudioInputDesc::PostProcess.
        desc->transition = 3;
        return;
    }
    desc->port->ResetSource();
    SetProducer(desc->producer, nullptr);
    desc->cvSource = nullptr;
    desc->pendingBuffer = nullptr;
    desc->transition = 0;
}

// Like ConnectMidi, this takes effect at once, running or not.
void SynthState::DisconnectMidi(const Operation& op) noexcept
{
    MidiInputDesc* desc = FindDescOrReport(
        op.consumer->GetMidiInputs(), op.inputPort,
        "SynthState::ProcessOpDisconnectMidiToMidi: could not find input description for module at %p\n", op.consumer,
        _applyingOnAudioThread);
    if (desc == nullptr)
        return;
    desc->port->source = &nd4::EmptyMidiBuffer;
    SetProducer(desc->producer, nullptr);
}

// Modules that do not implement the consumer interface fail the cast and are skipped. The others
// are handed the address of the same settings object.
void SynthState::SendGlobalMidiSettings() noexcept
{
    for (auto& [module, entry] : _modules)
    {
        if (auto* consumer = dynamic_cast<GlobalMidiSettingsConsumer*>(module))
            consumer->SetGlobalMidiSettings(&_globalMidiSettings);
    }
}

} // namespace Voltarium
