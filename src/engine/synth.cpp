/*
 * Keeps one running document behind the host's calls and replaces it whole when a patch is loaded
 * or a snapshot restored. A new document is built apart, then SetRunningDocument hands it to the
 * processor, moves the parameter controller over and announces its values. The replaced one waits
 * in a list until a timer finds that neither audio processing nor a parameter call can still be in
 * it. Panel ticking is started on the message thread, at once or by an async update. _retireMutex
 * guards both that list and the document awaiting its ticks.
 */
#include "engine/synth.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/build_variant.h"
#include "core/synth_state.h"
#include "gui/rack/rack_system.h"
#include "lua_host/state/lua_state.h"
#include "parameters/orx_multi_parameter_controller.h"
#include "platform/luaintf/LuaIntf.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

const Document::ProgramInfo& Synth::GetProgramInfo()
{
    // Static, so the reference returned stays valid after the call.
    static const Document::ProgramInfo info{"Voltarium KX-4", 0x20002};
    return info;
}

struct Synth::RackContainer
{
    // Becomes null by itself when the component is deleted elsewhere, so the rack code tests it at
    // each use and does not keep a plain pointer.
    juce::Component::SafePointer<juce::Component> component;
};

Synth::Synth() : _retireMutex(orx::MutexNew()), _rackContainer(std::make_unique<RackContainer>())
{
    startTimer(kRetireTimerMilliseconds);
}

Synth::~Synth()
{
    // Panels of the documents tick on the message thread: while they go, no message callback may run.
    std::optional<juce::MessageManagerLock> messageThreadHeld;
    // Asks only for an existing manager, so that destruction never creates one. Without a manager
    // there are no message callbacks to hold off.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        messageThreadHeld.emplace();
    // Both are stopped before any document goes, so neither a timer tick nor a pending handover of
    // ticks can touch a deleted one.
    stopTimer();
    cancelPendingUpdate();
    // The kernel retires the running document first; one left running is retired here rather than leaked.
    if (_running != nullptr)
        SetRunningDocument(nullptr, false);
    // Passing true skips the age and ticket tests, so audio processing and host calls must have
    // ended by now. The mutex goes last because this call still locks it.
    DeleteRetiredDocuments(true);
    orx::MutexDeleteAndClear(_retireMutex);
}

// -------------------------------------------------------------------------------------------------------------
// The kernel's interface

bool Synth::Initialize(float sampleRate)
{
    // The processor must know the rate first, since BuildDocument reads it from there.
    _processor.Initialize(sampleRate);
    std::unique_ptr<Document> document = BuildDocument(std::string());
    // Once accepted, the document belongs to the running state and release leaves the pointer
    // null, which DiscardDocument ignores. A refused one is still held here and is disposed of by
    // that same call.
    if (document != nullptr && SetRunningDocument(document.get(), true))
        document.release();
    DiscardDocument(std::move(document));
    return true;
}

void Synth::Terminate()
{
    // Only retires the document; the deletion is left to the timer or the destructor.
    SetRunningDocument(nullptr, false);
}

std::uint64_t Synth::GetNumParameters()
{
    return static_cast<std::uint64_t>(GetNumHostParameters());
}

std::uint64_t Synth::GetNumAutomatedParameters()
{
    return GetNumParameters();
}

float Synth::GetParameter(std::uint64_t index)
{
    if (index >= GetNumParameters())
        return 0.0f;
    // Parameter calls take the document from this object and not from _running, which a swap may
    // be changing. The object has to outlive the last use of the document, because the timer's
    // cleanup waits until no such call is in flight.
    ParameterCall call(_parameterCalls);
    if (Document* document = call.document)
    {
        AutomationHandler& handler = document->GetAutomationHandler();
        // An index the patch has not linked keeps its stored value, so the host reads back what it
        // last set.
        if (handler.GetLink(index).value != nullptr)
            _parameters[index].store(handler.GetParameter(index), std::memory_order_relaxed);
    }
    return _parameters[index].load(std::memory_order_relaxed);
}

void Synth::SetParameter(std::uint64_t index, float value)
{
    if (index >= GetNumParameters())
        return;
    // Stored even when no document runs or the index is unlinked; GetParameter then answers from
    // here.
    _parameters[index].store(value, std::memory_order_relaxed);
    ParameterCall call(_parameterCalls);
    if (call.document != nullptr)
        call.document->GetAutomationHandler().SetParameter(index, value);
}

void Synth::SamplingRateChanged(float sampleRate)
{
    // The document re-times its graph itself; the processor then finds it matching and only re-primes.
    if (sampleRate != _processor.GetSampleRate() && _running != nullptr)
        _running->SetSampleRate(sampleRate);
    _processor.SamplingRateChanged(sampleRate);
}

std::int64_t Synth::Process(MidiEventList* midi, void* reserved, float** inputs, float** outputs, std::uint64_t frames,
                            std::uint64_t inputCount, std::uint64_t outputCount, ProcessTimeInfo* timeInfo) noexcept
{
    return _processor.Process(midi, reserved, inputs, outputs, frames, inputCount, outputCount, timeInfo);
}

int Synth::SpecialRequest(int code, void* in, void* out)
{
    switch (code)
    {
    case kRequestLuaState:
        if (in == nullptr)
            return 0;
        // State and lock are set together, before the bindings are installed, because
        // ShowModulesPanel does nothing unless it has both.
        _luaState = static_cast<lua_State*>(in);
        _luaLock = orx::LuaGetLock(_luaState);
        InitLuaBindings(_luaState, *this);
        return 1;
    case kRequestParameterController:
        // A null pointer is accepted and takes the current controller away.
        SetParameterController(static_cast<OrxParameterControllerInterface*>(in));
        return 1;
    case kRequestPatchText:
        // Without a running document, or with one too large to be read back, there is no patch to give; the
        // string stays as it was.
        if (out == nullptr || _running == nullptr)
            return 0;
        try
        {
            *static_cast<std::string*>(out) = _running->Serialize();
        }
        catch (const std::runtime_error& error)
        {
            kx4::os::LogText("Voltarium::Synth: %s\n", error.what());
            return 0;
        }
        return 1;
    case kRequestLoadPatch:
        return LoadPatchText(static_cast<const std::string*>(in), static_cast<std::string*>(out));
    case kRequestCableOpacity:
        if (out != nullptr)
        {
            // The level is read through out, not in. 128 gives 0.5 and 254 about 0.99, while 255
            // and above give 1. It is remembered because SetRunningDocument applies it to later
            // documents too.
            const std::uint64_t level = *static_cast<const std::uint64_t*>(out);
            _wireOpacity = level <= 254 ? static_cast<float>(level) / 256.0f : 1.0f;
            if (_running != nullptr)
                _running->SetWireOpacity(_wireOpacity);
        }
        return 1;
    default:
        return 0;
    }
}

void Synth::SetParameterController(OrxParameterControllerInterface* controller)
{
    // Synth builds a controller of its own on the first storage of the one passed in. For null or
    // another kind of controller, own stays empty and automation is off.
    std::unique_ptr<OrxMultiParameterController> own;
    if (auto* multi = dynamic_cast<OrxMultiParameterController*>(controller))
        own = std::make_unique<OrxMultiParameterController>(multi->GetFirstStorage(), true);
    else if (controller != nullptr)
        kx4::os::LogText("Voltarium::Synth::SetParameterController only supports multiParameterController. "
                               "Automation will be disabled.\n");
    // The running document lets go of the old controller before it is deleted.
    if (_running != nullptr)
        _running->SetParameterController(own.get());
    _parameterController = std::move(own);
}

OrxParameterControllerInterface* Synth::GetParameterController() const noexcept
{
    return _parameterController.get();
}

// -------------------------------------------------------------------------------------------------------------
// Documents

std::unique_ptr<Document> Synth::BuildDocument(const std::string& patchText)
{
    // Null means that construction threw. Trouble with the patch can also be recorded in a
    // finished document, so callers test both the pointer and HasErrors.
    try
    {
        return std::make_unique<Document>(_processor.GetSampleRate(), patchText, this, GetProgramInfo());
    }
    catch (const std::exception& error)
    {
        ORX_LOG("cannot build a document: %s", error.what());
        return nullptr;
    }
}

// On true with owned set, the caller must release its pointer, since the document is now deleted
// through the retired list. On false the caller still owns it. A null document stops the running
// one without a successor.
bool Synth::SetRunningDocument(Document* document, bool owned)
{
    Document* replaced = _running;
    if (replaced != nullptr)
        replaced->SetParameterController(nullptr);

    const bool accepted = _processor.SetRunningSynthState(document != nullptr ? &document->GetSynthState() : nullptr);
    Document* next = accepted ? document : nullptr;
    if (next != nullptr)
    {
        next->SetParameterController(_parameterController.get());
        next->SetWireOpacity(_wireOpacity);
    }
    _running = next;
    // Must precede the retire ticket below. The strict ordering pairs with the inFlight read in
    // DeleteRetiredDocuments, which takes a zero count to mean that no call still holds the old
    // pointer.
    _parameterCalls.document.store(next, std::memory_order_seq_cst);

    if (replaced != nullptr && replaced != next)
    {
        // The ticket is taken after the swap: every later host call sees the new document.
        const RetiredDocument retired{orx::GetTimeInSeconds(), _processor.TakeRetireTicket(), replaced};
        orx::ScopedMutexLock lock(_retireMutex);
        // Withdrawn under the lock; otherwise a pending async update would start ticks on a
        // retired document.
        if (_awaitingTicks == replaced)
            _awaitingTicks = nullptr;
        replaced->StopTicking();
        // _runningOwned still describes the replaced document here, which is why it is updated
        // only after this block. A document that was not owned is stopped but not listed for
        // deletion.
        if (_runningOwned)
            _retired.push_back(retired);
    }
    _runningOwned = owned;
    if (next == nullptr)
        return accepted;

    // The host reads the new patch's settings again, in one request: as single changes it would take them for the
    // user's moves and record them.
    AutomationHandler& handler = next->GetAutomationHandler();
    {
        std::optional<OrxParameterControllerInterface::SuppressNotifications> quiet;
        if (_parameterController != nullptr)
            quiet.emplace(*_parameterController);
        for (std::uint64_t index = 0; index < GetNumAutomatedParameters(); ++index)
        {
            if (handler.GetLink(index).value == nullptr)
                continue;
            const float value = handler.GetParameter(index);
            _parameters[index].store(value, std::memory_order_relaxed);
            if (_parameterController != nullptr)
                _parameterController->SetParameter(index, value);
        }
    }
    // Sent once quiet has gone out of scope, as this is the one notification the host is meant to
    // get.
    if (_parameterController != nullptr)
        _parameterController->AnnounceValuesChanged();
    next->GetRackSystem().SetRackClickedListener([this](std::uint64_t row) { ShowModulesPanel(row); });
    // Putting the same document in place again must not start its ticks a second time.
    if (next != replaced)
        HandOverTicks(next);
    return true;
}

// Ticks may start at once when this thread holds the message manager or none exists. Otherwise the
// document is parked for the async update. If another swap comes first, its document takes the
// place, so only the newest one starts.
void Synth::HandOverTicks(Document* document)
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    orx::ScopedMutexLock lock(_retireMutex);
    if (manager == nullptr || manager->currentThreadHasLockedMessageManager())
    {
        _awaitingTicks = nullptr;
        document->StartTicking();
        return;
    }
    _awaitingTicks = document;
    triggerAsyncUpdate();
}

void Synth::handleAsyncUpdate()
{
    // Held while the ticks start, so a swap on another thread cannot retire the document halfway.
    // The pointer is null if it was retired before the update ran.
    orx::ScopedMutexLock lock(_retireMutex);
    if (_awaitingTicks != nullptr)
        _awaitingTicks->StartTicking();
    _awaitingTicks = nullptr;
}

int Synth::LoadPatchText(const std::string* patchText, std::string* message)
{
    if (patchText == nullptr)
        return 0;
    // The gain is read now, before the swap takes the old document away. It carries over to the
    // new patch unless loading of user parameters is enabled.
    const bool keepInputGain = _running != nullptr && !_userParameterLoadingEnabled;
    const float inputGain = keepInputGain ? _running->GetInputGain() : 0.0f;

    // Built and checked completely before the running document is touched.
    std::unique_ptr<Document> document = BuildDocument(*patchText);
    if (document == nullptr)
    {
        if (message != nullptr)
            *message = "Unknown error";
        return 0;
    }
    // Warnings fill the message but do not refuse the patch: one with warnings alone still loads
    // and returns 1. Only the first message is passed on.
    if (message != nullptr && (document->HasErrors() || document->HasWarnings()))
    {
        const std::vector<LoadMessage>& messages = document->GetLoadMessages();
        *message = messages.empty() ? std::string("Unknown error") : messages.front().text;
    }
    if (keepInputGain && !document->HasErrors())
        document->SetInputGain(inputGain);
    // HasErrors is tested first, so a faulty patch never reaches the swap and the running document
    // plays on.
    if (document->HasErrors() || !SetRunningDocument(document.get(), true))
    {
        DiscardDocument(std::move(document));
        return 0;
    }
    Document* running = document.release();
    // ShowRackView looks up _running when the task runs, so it shows whichever document is current
    // by then.
    if (GetRackContainerComponent() != nullptr)
        running->GetRackSystem().PostTask([this] { ShowRackView(); }, true);
    return 1;
}

UndoRedoManager::Snapshot Synth::GetFullPatch()
{
    // Without a running document the snapshot is empty.
    return _running != nullptr ? _running->SerializeToLlon() : Snapshot();
}

void Synth::SetFullPatch(Snapshot patch)
{
    // The position is read before the swap, because ShowRackView puts another component into the
    // viewport. It is set again at the end, so an undo step leaves the view where it was.
    auto* viewport = dynamic_cast<juce::Viewport*>(GetRackContainerComponent());
    const juce::Point<int> viewPosition =
        _running != nullptr && viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();

    std::unique_ptr<Document> document;
    try
    {
        document = Document::CreateFromLlon(_processor.GetSampleRate(), patch, this, GetProgramInfo());
    }
    catch (const std::exception& error)
    {
        ORX_LOG("%s", error.what());
        return;
    }
    // The tests follow LoadPatchText, but no message is returned and the input gain is not carried
    // over from the running document. On failure the pointer may be null, which DiscardDocument
    // accepts.
    if (document == nullptr || document->HasErrors() || !SetRunningDocument(document.get(), true))
    {
        DiscardDocument(std::move(document));
        return;
    }
    document.release();
    ShowRackView();
    if (viewport != nullptr)
        viewport->setViewPosition(viewPosition);
}

// Documents hold GUI components, so one is deleted here only if this thread holds the message
// manager or there is none. From any other thread it joins the retired list, and the timer deletes
// it on the message thread.
void Synth::DiscardDocument(std::unique_ptr<Document> document)
{
    if (document == nullptr)
        return;
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->currentThreadHasLockedMessageManager())
        return; // deleted here, with no message callback running
    // The audio thread never had it; the ticket only has to be one that is reached.
    const RetiredDocument retired{orx::GetTimeInSeconds(), _processor.TakeRetireTicket(), document.release()};
    orx::ScopedMutexLock lock(_retireMutex);
    _retired.push_back(retired);
}

void Synth::timerCallback()
{
    DeleteRetiredDocuments(false);
}

void Synth::DeleteRetiredDocuments(bool all)
{
    std::vector<Document*> expired;
    {
        orx::ScopedMutexLock lock(_retireMutex);
        const double now = orx::GetTimeInSeconds();
        // Read after every listed swap: no parameter call in flight now means none is left in a listed document.
        const bool noParameterCall = _parameterCalls.inFlight.load(std::memory_order_seq_cst) == 0;
        std::size_t count = 0;
        // Oldest first: the walk stops at the first one still too young, or one a call may still be in.
        for (const RetiredDocument& retired : _retired)
        {
            const bool left = noParameterCall && _processor.IsRetireTicketReached(retired.processTicket);
            // Without all, a document must be older than kRetireSeconds and its ticket must have
            // been reached with no parameter call in flight. Age alone is not enough, since
            // processing may have stalled.
            if (!all && (now - retired.time <= kRetireSeconds || !left))
                break;
            expired.push_back(retired.document);
            ++count;
        }
        // Documents are added at the back, so those taken form the front of the list: with three
        // listed and the third too young, count is 2 and the first two are erased.
        _retired.erase(_retired.begin(), _retired.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // Deleted after the lock is released, so that long destructors do not hold up a swap waiting
    // for the mutex.
    for (Document* document : expired)
        delete document;
}

// -------------------------------------------------------------------------------------------------------------
// What the Lua API reaches

juce::Component* Synth::GetRackContainerComponent() const noexcept
{
    return _rackContainer->component.getComponent();
}

void Synth::ShowRackView()
{
    juce::Component* container = GetRackContainerComponent();
    if (_running == nullptr || container == nullptr)
        return;
    VoltariumGUI::RackSystem& rack = _running->GetRackSystem();
    if (auto* viewport = dynamic_cast<juce::Viewport*>(container))
        viewport->setViewedComponent(&rack, false);
    else
        container->addAndMakeVisible(rack);
}

void Synth::setRackContainerComponent(juce::Component* component)
{
    // With null, the rack is taken out while the old container is still known. A new container
    // needs no such step, as a JUCE component has one parent at a time and ShowRackView moves it
    // over.
    if (_running != nullptr && component == nullptr)
    {
        VoltariumGUI::RackSystem& rack = _running->GetRackSystem();
        auto* viewport = dynamic_cast<juce::Viewport*>(GetRackContainerComponent());
        if (viewport != nullptr && viewport->getViewedComponent() == &rack)
            viewport->setViewedComponent(nullptr, false);
        else if (juce::Component* parent = rack.getParentComponent())
            parent->removeChildComponent(&rack);
    }
    _rackContainer->component = component;
    ShowRackView();
}

juce::Component* Synth::getSpecialModuleGUI(const std::string& name) const
{
    return _running != nullptr ? _running->GetSpecialModuleGUI(name) : nullptr;
}

void Synth::LoadGlobalMidiSettings(const LuaIntf::LuaRef& table)
{
    if (!table.isTable())
        throw LuaIntf::LuaException("LoadGlobalMidiSettings: expected table");
    // Follows Lua's own rule: only nil and false count as false, so a 0 in the table switches an
    // option on.
    const auto truth = [](const LuaIntf::LuaRef& value) {
        return !value.isNil() && !(value.type() == LUA_TBOOLEAN && !value.toValue<bool>());
    };
    GlobalMidiSettings settings;
    // With MPE on, the settings are fixed and the table's other entries are not read.
    if (truth(table.get("mpeEnabled")))
    {
        settings.pitchBendRange = 4.0f;
        settings.supportsHighResCC = false;
        settings.mpeEnabled = true;
        settings.mod1 = 128;
        settings.mod2 = 74;
    }
    else
    {
        const LuaIntf::LuaRef range = table.get("pitchBendRange");
        const LuaIntf::LuaRef mod1 = table.get("mod1");
        const LuaIntf::LuaRef mod2 = table.get("mod2");
        settings.pitchBendRange = range.isNil() ? 1.0f / 6.0f : static_cast<float>(range.toValue<double>());
        settings.mod1 = static_cast<std::uint8_t>(mod1.isNil() ? 1 : mod1.toValue<std::int64_t>());
        settings.mod2 = static_cast<std::uint8_t>(mod2.isNil() ? 128 : mod2.toValue<std::int64_t>());
        settings.supportsHighResCC = truth(table.get("supportsHighResCC"));
        settings.mpeEnabled = false;
    }
    // Stored only when complete, so a conversion that throws above leaves the former settings in
    // force.
    _globalMidiSettings = settings;
    if (_running != nullptr)
        _running->SetGlobalMidiSettings(settings);
}

void Synth::ShowModulesPanel(std::uint64_t row)
{
    if (_luaState == nullptr || _luaLock == nullptr)
        return;
    // The row is narrowed to 32 signed bits, so the largest 64-bit value arrives as -1. Row 3
    // stays 3, and anything above 100000 becomes -1 as well.
    const auto signedRow = static_cast<std::int32_t>(row);
    const int argument = signedRow <= 100000 ? signedRow : -1;
    // Called from a mouse handler: a missing or failing script function is reported, never thrown.
    orx::ScopedMutexLock lock(_luaLock);
    try
    {
        // Declared inside the try block, so the reference is let go while the Lua lock is still
        // held; releasing it touches the Lua state.
        const LuaIntf::LuaRef function = LuaIntf::LuaRef::global(_luaState, "callbacks.voltariumShowModulesPanel");
        if (!function.isFunction())
        {
            ORX_LOG("callbacks.voltariumShowModulesPanel is not a function");
            return;
        }
        function.call(argument);
    }
    catch (const std::exception& error)
    {
        ORX_LOG("callbacks.voltariumShowModulesPanel failed: %s", error.what());
    }
}

} // namespace Voltarium
