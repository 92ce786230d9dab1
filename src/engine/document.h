#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/automation_handler.h"
#include "core/global_midi_settings.h"
#include "core/llon/llon.h"
#include "core/module_user_values.h"
#include "core/synth_state.h"
#include "engine/fixed_path.h"
#include "engine/load_message.h"
#include "engine/module_ids.h"

class OrxParameterControllerInterface;

namespace juce
{
class Component;
}

namespace VoltariumGUI
{
class ModuleGUI;
class ModuleServiceProvider;
class RackSystem;
} // namespace VoltariumGUI

namespace Voltarium
{

class Module;
class ModuleFactory;
class UndoRedoManager;
struct PatchReading;

/** One patch in memory: the module graph, the rack view that shows its modules as panels, an id for every
    module, the links from host parameters to module inputs, the fixed modules that join the patch to the host's
    audio and MIDI, and the messages of reading the patch.

    A document is built completely, on the thread that asks for it (never the audio thread), before the engine
    makes it the running one: from patch text, or empty, in which case row 0 gets the system modules of the build
    (MIDI-to-CV in the synth build, or the audio input in the effect build, then the output, the four macros and
    the master clock). Either way the host parameters are then linked and the fixed input and output path built,
    unless reading the patch ended in an error: such a document is never run, and only its load messages are read.

    The document owns its graph, its rack view (which owns the rack panels), the services and panels of its hidden
    special modules and one reference of each special module. Destruction deletes every panel before the graph,
    which goes last and frees the modules. The engine must have stopped rendering the graph first.

    One editing thread at a time (builder, then the message thread or the holder of the global Lua lock); no
    lock of its own. The audio thread reaches the graph only through the graph's queue and the automation values
    only through the automation handler.

    Ticks: the panels tick, and run the tasks queued for them, on the message thread. A document built on the
    message thread ticks from the start. One built on any other thread stays silent (nothing of it runs on the
    message thread, so the builder fills it without locks) until its owner hands it over by calling StartTicking
    on the message thread; its owner calls StopTicking when it retires the document, and deletes it only where no
    message callback runs (see Synth). */
class Document
{
public:
    struct ProgramInfo
    {
        std::string name;          ///< written into every saved patch
        std::uint32_t version = 0; ///< packed: major in bits 16-23, minor 8-15, patch level 0-7
    };

    /** Passes the user's gestures on host-linked controls to the host's parameter controller, when one is set.
        Gestures come on the message thread; the engine sets and clears the controller from a host thread (a
        replaced document may still be on screen), so the pointer is atomic. */
    class AutomationDelegate : public AutomationHandler::Delegate
    {
    public:
        void BeginParameterChange(std::uint64_t index) override;
        void EndParameterChange(std::uint64_t index) override;
        void ParameterChanged(std::uint64_t index, double value) override;

        void SetController(OrxParameterControllerInterface* controller) noexcept { _controller.store(controller); }
        OrxParameterControllerInterface* GetController() const noexcept { return _controller.load(); }

    private:
        std::atomic<OrxParameterControllerInterface*> _controller{nullptr}; ///< not owned
    };

    /** Makes the panel of a module: the rack view places modules by their panels. A document normally takes the
        panel registered for the type; one given a maker takes what it makes instead (a rack module must get a
        panel, a special module may get none), for instance plain stand-ins of the same sizes, so that reading a
        patch can be exercised at speed without building the panels' contents. */
    using PanelMaker = std::function<VoltariumGUI::ModuleGUI*(
        const std::string& type, VoltariumGUI::ModuleServiceProvider* provider, Module* module)>;

    static constexpr int kRackRows = 4;
    static constexpr int kRackWidth = 1600;
    /** Rack row for CreateModuleInRack: let the rack view choose. */
    static constexpr std::int64_t kAnyRack = -1;
    /** Rack row for CreateModuleInRack: the rack view's staging place outside the rows. */
    static constexpr std::int64_t kStagingRack = -2;
    /** Position for CreateModuleInRack: append. */
    static constexpr std::int64_t kAppend = -1;

    /** Builds the document as described above. Errors of construction itself (a system module type that is not
        registered, or one whose panel cannot be built) propagate; errors of reading the patch become load
        messages. undoManager is handed to the rack view for its undoable gestures and may be null. An empty
        panelMaker means the registered panels. */
    Document(double sampleRate, const std::string& patchText, UndoRedoManager* undoManager,
             const ProgramInfo& programInfo, PanelMaker panelMaker = {});
    virtual ~Document();

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /** Builds a new document from a patch table, as the constructor builds one from patch text: the table is
        written as text first, so the document never shares anything with it. A null table, or one too deeply
        nested to be written, reads as text that holds no patch (an error of the new document). Used to apply undo
        snapshots. */
    static std::unique_ptr<Document> CreateFromLlon(double sampleRate, const orx::SharedLlon& patch,
                                                    UndoRedoManager* undoManager, const ProgramInfo& programInfo);

    // ---------------------------------------------------------------------------------------------------------
    // Saving

    /** The patch as Llon text: the host's plug-in state and what the scripts read. A patch past one of the
        reader's bounds (PatchLimits) is not written: std::runtime_error "Patch cannot be saved. Patch too large:
        ...", and nothing else changes. */
    std::string Serialize();
    /** The patch as a table, for the undo history. */
    orx::SharedLlon SerializeToLlon();
    /** Adds "racks", "connections" and "effects" to a patch table. A rack module without an id gets one here;
        nothing else in the document changes. */
    void SerializeContents(orx::Llon& patch);
    /** The nine-item record of one module: "Module", type, state version, id, display name, CV values, audio
        input attenuators, saved strings and an unused empty string. */
    static orx::Llon WriteModuleRecord(Module& module, std::uint32_t id, const std::string& displayName);
    /** "major.minor.patch" of a packed version: 0x20002 gives "2.0.2". */
    static std::string ProgramVersionText(std::uint32_t packedVersion);

    // ---------------------------------------------------------------------------------------------------------
    // Modules

    /** Creates a module of a type (or former type name) in the graph, gives it an id, applies saved values and
        places its panel in a rack row (kAnyRack, kStagingRack or a row index) at a position (kAppend or an
        index). Returns the module, or null when the rack view had no room (result 6, kNoSpaceLeft); result gets
        0 or the saved values' load result otherwise. A type that cannot be created, or whose panel cannot be
        built, throws std::runtime_error. A module that ends up without a placed panel is taken out of the graph
        again, so nothing invisible keeps running. */
    virtual Module* CreateModuleInRack(const std::string& type, std::int64_t rack, std::int64_t position,
                                       const UserValues* values = nullptr, std::int32_t* result = nullptr);
    /** The process-wide module factory. */
    virtual ModuleFactory& GetModuleFactory();

    std::uint32_t GenerateIdForModule(Module* module) { return _ids.Generate(module); }
    void ReplaceIdForModule(Module* module, std::uint32_t newId) { _ids.Replace(module, newId); }
    /** Forgets the id of a module that left the document (the address is only a key, so it may be gone). */
    void ForgetIdForModule(const Module* module) { _ids.Forget(module); }
    /** The module's id, 0 for none. */
    std::uint32_t GetIdForModule(const Module* module) const { return _ids.Find(module); }

    /** The panel of the first module of the type in row 0, when row 0 is the rack view's one-unit row. */
    VoltariumGUI::ModuleGUI* FindModuleInSmallRack(const std::string& type) const;
    /** The panel that shows a module in the rack view (rows or staging place), or null. */
    VoltariumGUI::ModuleGUI* FindPanel(const Module* module) const;
    /** Scrolls the viewport that shows the rack view so that the module's panel is fully visible; nothing when
        it is already, or when the rack view is not inside a viewport. */
    void ScrollModuleIntoView(const Module* module);

    /** The panel of a special module by path: "Effect/Reverb", "Effect/Delay" or "Keyboard/Small"; null for
        another path or a module without panel. */
    juce::Component* GetSpecialModuleGUI(const std::string& path) const;

    // ---------------------------------------------------------------------------------------------------------
    // Ticks (see the class notes)

    /** Starts the ticks of the rack view's panels and of the special panels. Message thread (or under its lock)
        only, once the building thread is done. */
    void StartTicking();
    /** Stops them, from any thread; a tick running now finishes. */
    void StopTicking();

    // ---------------------------------------------------------------------------------------------------------
    // Settings the engine passes on

    void SetSampleRate(double sampleRate);
    void SetGlobalMidiSettings(const GlobalMidiSettings& settings) { _state.SetGlobalMidiSettings(settings); }
    /** Not owned; null detaches. */
    void SetParameterController(OrxParameterControllerInterface* controller)
    {
        _automationDelegate.SetController(controller);
    }
    /** Effect build: the row-0 input module's gain; 0 in the synth build or without that module. */
    float GetInputGain() const;
    /** Effect build: sets the row-0 input module's gain and shows it on its panel; nothing in the synth build. */
    void SetInputGain(float gain);
    /** Opacity of the resting cables; repaints them when it changed. */
    void SetWireOpacity(float opacity);
    /** True once after a control of any panel changed; clears the indication. */
    bool CheckIfControlChanged();

    // ---------------------------------------------------------------------------------------------------------
    // What the engine reads

    SynthState& GetSynthState() noexcept { return _state; }
    VoltariumGUI::RackSystem& GetRackSystem() noexcept { return *_rackSystem; }
    AutomationHandler& GetAutomationHandler() noexcept { return _automationHandler; }
    const AutomationDelegate& GetAutomationDelegate() const noexcept { return _automationDelegate; }
    const std::vector<LoadMessage>& GetLoadMessages() const noexcept { return _loadMessages; }
    bool HasErrors() const { return Voltarium::HasErrors(_loadMessages); }
    bool HasWarnings() const { return Voltarium::HasWarnings(_loadMessages); }
    const std::string& GetProgramName() const noexcept { return _programName; }
    std::uint32_t GetProgramVersion() const noexcept { return _programVersion; }
    /** The hidden modules of the fixed path; null where the build has none. */
    const SpecialModules& GetSpecialModules() const noexcept { return _special; }
    const orx::Llon& GetEffectsRecord() const noexcept { return _effectsRecord; }

private:
    /** Reads patch text into the document; problems become load messages. */
    void Deserialize(const std::string& patchText);
    /** Builds the rack modules and wires of a format-1 patch table. Problems with single records become load
        messages; a runtime error ends the reading (Deserialize turns it into an error message). */
    void LoadPatchFromTable(const orx::Llon& patch);
    /** The row a rack record of a saved size goes to, for the record at index. */
    std::int64_t ChooseRow(int size, std::size_t index, PatchReading& reading) const;
    void LoadModuleRecord(const orx::Llon& record, std::size_t rack, std::size_t position, std::int64_t row,
                          PatchReading& reading);
    void LoadConnections(const orx::Llon& connections, PatchReading& reading);
    /** Gives row 0 the system modules of the build in their places, when row 0 is the one-unit row. */
    void RepairRowZero();
    void CreateDefaultModules();
    /** Links the host parameters of the build to the row-0 modules. */
    void SetupHostParameters();
    void CreateInputOutputPaths();
    /** Creates one module of the "_SPECIAL_" category with its saved record (nil for none) and its panel, when
        its type has one. The caller keeps the returned reference. */
    Module* CreateSpecialModule(const std::string& type, const orx::Llon* record);
    RowZeroModules FindRowZeroModules() const;
    /** The module of FindModuleInSmallRack, or null. */
    Module* FindRowZeroModule(const std::string& type) const;
    /** Deletes the special panels and drops the special modules: the first step of destruction. */
    void ReleaseSpecialModules() noexcept;
    /** Takes a module that has no place in the rack out of the graph again. */
    void DiscardModule(Module* module);
    /** The module's panel from the panel maker, or else from the factory; null for none. */
    VoltariumGUI::ModuleGUI* MakePanel(const std::string& type, VoltariumGUI::ModuleServiceProvider* provider,
                                       Module* module);

    SynthState _state; ///< built first, destroyed last
    PanelMaker _panelMaker;
    std::string _programName;
    std::uint32_t _programVersion;
    std::vector<LoadMessage> _loadMessages;
    ModuleIds _ids;
    SpecialModules _special; ///< one reference each
    orx::Llon _effectsRecord;
    AutomationHandler _automationHandler;
    AutomationDelegate _automationDelegate;
    std::unique_ptr<VoltariumGUI::RackSystem> _rackSystem;
    std::unique_ptr<VoltariumGUI::ModuleServiceProvider> _specialServices;
    std::map<Module*, VoltariumGUI::ModuleGUI*> _specialModuleGUIs; ///< owned panels
    bool _loadingPatch = false;
};

} // namespace Voltarium
