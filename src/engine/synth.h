#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base_services.h"
#include "core/block_processor.h"
#include "core/global_midi_settings.h"
#include "core/undo_redo_manager.h"
#include "engine/document.h"
#include "engine_interface/orx_dsp_interface.h"

struct lua_State;
class OrxMultiParameterController;

namespace juce
{
class Component;
}

namespace LuaIntf
{
class LuaRef;
}

namespace Voltarium
{

/** The engine object: what the plug-in kernel creates for every plug-in instance and drives through the
    OrxDSPInterface slots.

    It owns the running patch document and renders its graph (BlockProcessor); it maps the host parameters onto
    the document's linked controls (the document's automation handler); it answers the kernel's numbered requests
    (Lua state, parameter controller, patch text out and in, cable opacity); and, as the undo manager, it takes
    and applies whole-patch snapshots.

    Replacing the running document never waits for the audio thread and never deletes a document the audio
    thread may still be in: the new document is built and checked completely first, its graph is published in one
    atomic store, and the replaced document goes to the retire list. A 100 ms timer on the message thread deletes a
    retired document once it is older than 0.2 s and every host call that could have seen it has returned.

    Ownership of documents across threads: the engine owns the running document and every retired one. A
    document's panels tick and run queued tasks on JUCE's message thread, so a document is deleted only where no
    message callback can run at the same time: on the message thread (the retire timer), or by a thread that holds
    the message manager's lock (the destructor, see there). Any other thread only retires a document, including
    one it built and then refused: the retire timer deletes it.

    Hand-over of ticks: a document the host thread builds (under the Lua lock, where the message manager's lock
    must not be taken) does not tick while it is built (see Document). Once it is the running document, its ticks
    are started on the message thread: at once when it was made the running one there, else by an asynchronous
    call that the engine posts. A document that is replaced stops ticking before it goes to the retire list, and
    one replaced before that call ran is never started. Start and stop both happen under the retire mutex.

    Threads: Process on the host's audio thread; GetParameter and SetParameter from any host thread (they touch
    only whole floats); everything else on the message thread (or under the global Lua lock). */
class Synth : public OrxDSPInterface, public UndoRedoManager, private juce::Timer, private juce::AsyncUpdater
{
public:
    /** What every document the engine builds writes into its saved patches. */
    static const Document::ProgramInfo& GetProgramInfo();

    /** Starts the retire timer. No document runs until Initialize. */
    Synth();
    /** Deletes every retired document and the engine's parameter controller. The running document must have been
        retired first (Terminate). Off the message thread it holds the message manager's lock meanwhile, so the
        caller must not hold a lock that a message callback may wait for (the Lua lock above all); the kernel
        deletes the engine after closing the Lua state. */
    ~Synth() override;

    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // ---------------------------------------------------------------------------------------------------------
    // The kernel's interface

    /** Stores the rate and makes a new default document the running one. Always true. */
    bool Initialize(float sampleRate) override;
    /** Retires the running document. */
    void Terminate() override;

    /** 34 host parameters in the synth build, 38 in the effect build; all of them automated. */
    std::uint64_t GetNumParameters() override;
    std::uint64_t GetNumAutomatedParameters() override;
    /** The linked control's value now as 0..1 when the running document links the index, else the value last
        set; 0 past the last parameter. */
    float GetParameter(std::uint64_t index) override;
    /** Stores the value and writes it into the running document's linked control; ignored past the last. */
    void SetParameter(std::uint64_t index, float value) override;

    std::uint64_t GetNumOutputFloats() override { return 0; }
    float GetOutputFloat(std::uint64_t) override { return 0.0f; }

    /** A new rate re-times the running document; the same rate resets its modules. Either way the FIFOs are
        re-primed. */
    void SamplingRateChanged(float sampleRate) override;
    bool HandlesSamplingRateChange() override { return true; }
    /** One internal block. */
    std::uint64_t GetLatency() override { return _processor.GetLatency(); }

    std::int64_t Process(MidiEventList* midi, void* reserved, float** inputs, float** outputs, std::uint64_t frames,
                         std::uint64_t inputCount, std::uint64_t outputCount,
                         ProcessTimeInfo* timeInfo) noexcept override;

    /** kRequestLuaState (10), kRequestParameterController (11), kRequestPatchText (2300), kRequestLoadPatch
        (2400) and kRequestCableOpacity (2500); 0 for any other code. 2300 answers 0 and leaves the string as it
        was, with a line on the error stream, when the running patch cannot be saved (Document::Serialize). */
    int SpecialRequest(int code, void* in, void* out) override;

    // ---------------------------------------------------------------------------------------------------------
    // The running document

    /** Makes the document (or none) the running one. The previous one stops receiving host parameters at once
        and, when it was owned, is retired. A document built for another rate or block length is refused with a
        line on the error stream (false); no document runs then. The host hears the new document's linked
        parameter values. */
    bool SetRunningDocument(Document* document, bool owned);
    /** May be null. */
    Document* GetRunningDocument() const noexcept { return _running; }

    /** The running document as a whole-patch snapshot; empty when none runs. */
    Snapshot GetFullPatch() override;
    /** Builds a document from the snapshot and makes it the running one; a snapshot that reads with errors
        changes nothing. The rack view takes the old one's place in the rack container (and scroll position). */
    void SetFullPatch(Snapshot patch) override;

    // ---------------------------------------------------------------------------------------------------------
    // State the engine's Lua API reaches

    /** Shows the running document's rack view in the component: as the viewed component of a juce::Viewport,
        as a visible child of anything else; null takes the rack view off screen. Later documents go into the same
        component. */
    void setRackContainerComponent(juce::Component* component);
    /** The rack container, or null once it has been deleted (the editor's scripts make it and it goes with the
        editor). */
    juce::Component* GetRackContainerComponent() const noexcept;
    /** The running document's special panel by path ("Effect/Reverb", "Effect/Delay", "Keyboard/Small"); null
        when none runs. */
    juce::Component* getSpecialModuleGUI(const std::string& name) const;

    /** Reads the scripts' MIDI settings table and passes them to the running document. Raises the Lua error
        "LoadGlobalMidiSettings: expected table" when the reference is not a table, and a Lua type error for a key
        of the wrong type. */
    void LoadGlobalMidiSettings(const LuaIntf::LuaRef& table);
    const GlobalMidiSettings& GetGlobalMidiSettings() const noexcept { return _globalMidiSettings; }

    /** When off, loading patch text (2400) keeps the running patch's input gain. On by default. */
    void SetUserParameterLoadingEnabled(bool enabled) noexcept { _userParameterLoadingEnabled = enabled; }
    bool IsUserParameterLoadingEnabled() const noexcept { return _userParameterLoadingEnabled; }

    float GetWireOpacity() const noexcept { return _wireOpacity; }
    /** The scripts' state given by request 10, and the lock it carries; null before. */
    lua_State* GetLuaState() const noexcept { return _luaState; }
    orx::MutexHandle GetLuaLock() const noexcept { return _luaLock; }
    /** The engine's own controller over the host's parameter storage (request 11); may be null. */
    OrxParameterControllerInterface* GetParameterController() const noexcept;

private:
    static constexpr int kRetireTimerMilliseconds = 100;
    static constexpr double kRetireSeconds = 0.2;
    static constexpr std::size_t kMaxHostParameters = 38;

    /** The document host-thread parameter calls reach, and how many such calls are in it now. A call counts
        itself in before it reads the pointer, so once the count has been seen at zero after a swap no call is
        left in the replaced document. */
    struct ParameterGate
    {
        std::atomic<Document*> document{nullptr};
        std::atomic<std::uint64_t> inFlight{0};
    };

    /** One parameter call's stay in the gate. */
    struct ParameterCall
    {
        explicit ParameterCall(ParameterGate& gate) noexcept : gate(gate)
        {
            gate.inFlight.fetch_add(1, std::memory_order_seq_cst);
            document = gate.document.load(std::memory_order_seq_cst);
        }
        ~ParameterCall() { gate.inFlight.fetch_sub(1, std::memory_order_release); }
        ParameterCall(const ParameterCall&) = delete;
        ParameterCall& operator=(const ParameterCall&) = delete;

        ParameterGate& gate;
        Document* document;
    };

    struct RetiredDocument
    {
        double time;                 ///< when it was replaced, orx::GetTimeInSeconds
        std::uint64_t processTicket; ///< the audio thread has left it once this retire ticket is reached
        Document* document;
    };

    void timerCallback() override;
    /** Starts the ticks of the running document handed over off the message thread, if it still runs. */
    void handleAsyncUpdate() override;
    /** Starts the new running document's ticks on the message thread, now or by the asynchronous call. */
    void HandOverTicks(Document* document);
    /** Deletes the retired documents that are old enough and that the audio thread has left. Only where no
        message callback runs (see the class notes). */
    void DeleteRetiredDocuments(bool all);
    /** Gets rid of a document that never ran or no longer runs: deleted at once on the message thread, retired
        on any other. */
    void DiscardDocument(std::unique_ptr<Document> document);

    /** A new document of the engine's rate; construction errors become an error load message. */
    std::unique_ptr<Document> BuildDocument(const std::string& patchText);
    void SetParameterController(OrxParameterControllerInterface* controller);
    int LoadPatchText(const std::string* patchText, std::string* message);
    /** Shows the running document's rack view in the rack container, when both exist. */
    void ShowRackView();
    /** The rack-row callback that asks the scripts for the panel of available modules. */
    void ShowModulesPanel(std::uint64_t row);

    std::array<std::atomic<float>, kMaxHostParameters> _parameters{};
    ParameterGate _parameterCalls;
    BlockProcessor _processor;
    float _wireOpacity = 1.0f;
    Document* _running = nullptr;
    bool _runningOwned = true;
    std::unique_ptr<OrxMultiParameterController> _parameterController;
    std::vector<RetiredDocument> _retired; ///< oldest first
    orx::MutexHandle _retireMutex = nullptr;
    Document* _awaitingTicks = nullptr; ///< under _retireMutex: the running document whose ticks wait to start
    // Follows the container's deletion, so nothing here reaches a viewport that closed with its editor.
    struct RackContainer;
    std::unique_ptr<RackContainer> _rackContainer;
    orx::MutexHandle _luaLock = nullptr;
    lua_State* _luaState = nullptr;
    GlobalMidiSettings _globalMidiSettings;
    bool _userParameterLoadingEnabled = true;
};

/** Installs the engine's Lua API (voltariumSynth, moduleFactory, VoltariumDocument) in a state, bound to the
    engine. Request 10 calls it. */
void InitLuaBindings(lua_State* L, Synth& engine);

} // namespace Voltarium
