#pragma once

#include "gui/cables/connection_handler.h"
#include "gui/rack/module_mover.h"
#include "gui/services/module_service_provider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Voltarium
{
class AutomationHandler;
class Module;
class SynthState;
class UndoRedoManager;
} // namespace Voltarium

namespace VoltariumGUI
{

class ModuleGUI;
class Rack;
class VoltariumMenuLook;

/** The rack view of one document: rack rows of module panels, the cables between them and the moving of panels.

    It is at the same time
    - the service provider of every panel it places (a panel built for another provider is refused);
    - the owner of the cables (its ConnectionHandler) and of panel moving (its ModuleMover), both of which work
      in this component's coordinates;
    - the drag-and-drop container in which panels are dragged.

    Rows are stacked top to bottom: row 0 is the short 1U row, whose panels can be neither moved, removed nor
    duplicated, every further row is full height (see rack_geometry.h). Their number and heights are fixed at
    construction; they only ever grow in width, when a panel is placed with grow set. A hidden staging row of
    full height keeps the panels of new modules while the user drags them into place.

    The rack system paints the rack background and every panel image itself, at half scale, in one pass over the
    rows and panels inside the clip: panel images are stored at twice the panel size, so they are drawn pixel for
    pixel and stay sharp on displays of twice the density.

    Threads: a document builds its rack system and places its first panels on whichever thread builds it. Until
    the engine puts it on screen on the message thread, the component has no peer, so the framework's
    off-screen rules let that thread size it and add children; mouse listeners still go through
    AddMouseListenerSafely. Everything else (painting, mouse, drags, menus, removal, duplication) runs on the
    message thread. Nothing locks the rows.

    Misuse is reported on the error stream; placement reports failure through its result; nothing throws. */
class RackSystem : public ModuleServiceProvider, public juce::Component, public juce::DragAndDropContainer
{
public:
    /** Told the index of a full-height row clicked on an empty place. */
    using RackClickedListener = std::function<void(std::uint64_t rowIndex)>;
    /** Told of each module RemoveModule takes out of the patch, so that its owner can forget what it keeps about
        the module (the document its id). The module may go right after the call: the address is only a key. */
    using ModuleRemovedListener = std::function<void(const Voltarium::Module* module)>;

    /** Row index for AddToRack: the hidden staging row. */
    static constexpr int kStagingRow = -2;
    /** Row index for AddToRack: row 0 for panels no higher than it, else row 1. */
    static constexpr int kAutomaticRow = -1;

    /** `rowCount` rows of `width`; the undo manager may be null (no undo). The cables are built from the state's
        patch. */
    RackSystem(Voltarium::SynthState* state, int rowCount, int width, Voltarium::UndoRedoManager* undoManager);
    /** Closes the cable handler first, so that the panels deleted with the rows leave it alone, and ends a panel
        move still running without letting it touch the rows. */
    ~RackSystem() override;

    RackSystem(const RackSystem&) = delete;
    RackSystem& operator=(const RackSystem&) = delete;

    // ---- Placing panels (rack_system_placement.cpp) ----

    /** Places a new panel in a row (kStagingRow, kAutomaticRow or a row index) before `position` (past the end
        appends). A panel that does not fit goes to the first lower row with room, or, with grow, widens the rack
        system so that it fits in the requested row. Placed in the 1U row it loses its removable and movable
        flags. Returns false, changing nothing, for a null panel, a bad row, a panel of another provider or when
        there is no room. */
    bool AddToRack(ModuleGUI* panel, int row, std::size_t position, bool grow);
    /** Moves a placed panel into a row before `position` (past the end appends), without testing its size or
        flags: the module mover tests them before it drops. */
    void MoveModuleToRack(ModuleGUI* panel, Rack* row, std::size_t position);
    /** Takes a panel out of its row without deleting it; the panels behind it close the gap. */
    void HideModuleFromRackSystem(ModuleGUI* panel);

    // ---- Module operations (rack_system_module_operations.cpp) ----

    /** Takes the panel out of its row, its module out of the patch (telling the module-removed listener), and
        deletes the panel. No undo step of its own: callers bracket it. */
    void RemoveModule(ModuleGUI* panel);
    /** Copies the panel's module (with its settings and, when asked, the cables feeding its inputs) and places
        the copy's panel right of the source panel, as one undo step "Duplicate <name>". A panel move still
        running ends first, not dropped. When the copy cannot be made or placed nothing is left behind: no
        module, panel, cable or undo step. */
    bool DuplicateModule(ModuleGUI* panel, bool withInputConnections);

    /** Opens one undoable user operation on modules. A panel move still running ends first, not dropped (a new
        module being dragged in goes again), so that its end closes its own operation, never this one; an
        operation still open after that is cancelled. */
    void UserModuleOperationBegin(const std::string& label);
    /** Closes the open operation and records it as one undo step with the label given to Begin. */
    void UserModuleOperationEnd();
    /** Closes the open operation without an undo step. */
    void UserModuleOperationCancel();
    bool IsUserModuleOperationOpen() const noexcept { return _operationOpen; }

    // ---- Rows ----

    std::size_t GetNumRacks() const noexcept { return _rows.size(); }
    /** The row of that index, or null. */
    Rack* GetRack(std::size_t index) const noexcept;
    /** The hidden row of panels waiting to be dragged in. */
    Rack* GetStagingRack() const noexcept { return _stagingRow.get(); }
    /** The index of a row among the rack rows; -1 for the staging row or a row of another rack system. */
    int IndexOfRack(const Rack* row) const noexcept;
    /** The rack row, or else the staging row, that holds the panel; null when none does. */
    Rack* FindRackHolding(const ModuleGUI* panel) const noexcept;
    /** True when that row is the 1U row; false for an index out of range. */
    bool IsOneURack(std::size_t index) const noexcept;
    /** The panels of that row; one shared empty list for an index out of range. */
    const std::vector<ModuleGUI*>& GetModulesInRack(std::size_t index) const noexcept;

    // ---- What the document and the engine set and read ----

    Voltarium::SynthState* GetSynthState() const noexcept { return _synthState; }
    Voltarium::AutomationHandler* GetAutomationHandler() override { return _automationHandler; }
    void SetAutomationHandler(Voltarium::AutomationHandler* handler) noexcept { _automationHandler = handler; }
    void SetRackClickedListener(RackClickedListener listener) { _rackClickedListener = std::move(listener); }
    void SetModuleRemovedListener(ModuleRemovedListener listener) { _moduleRemovedListener = std::move(listener); }
    /** Calls the rack-clicked listener, when one is set. */
    void NotifyRackClicked(std::uint64_t rowIndex);
    /** The look of the panel and cable menus. */
    VoltariumMenuLook* GetMenuLook() const noexcept { return _menuLook.get(); }
    /** The cables are redrawn on the next paint. */
    void SetLayoutChanged() noexcept { _layoutChanged = true; }

    // ---- Provider services ----

    bool HasConnectionHandler() const override { return true; }
    ConnectionHandler* GetConnectionHandler() override { return &_connectionHandler; }
    bool HasModuleMover() const override { return true; }
    ModuleMover* GetModuleMover() override { return &_moduleMover; }
    Voltarium::UndoRedoManager* GetUndoRedoManager() override { return _undoManager; }
    void ModuleGUIUnregistered(ModuleGUI*) override {}

    // ---- Component (rack_system_painting.cpp) ----

    /** The rack background and the panel images at half scale, limited to the clip. */
    void paint(juce::Graphics& g) override;
    /** The cables, over the panels. */
    void paintOverChildren(juce::Graphics& g) override;
    /** The end of a panel-move drag that no drop ended: the move ends as not dropped. */
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;

private:
    /** Every row and the component take the new width; the cable cache follows. */
    void SetWidth(int width);
    /** The row a new panel goes to when row `requestedIndex` is asked for: that row when the panel fits (or,
        with grow, after widening the rows), else the first row with room; null when none has room. */
    Rack* FindRoom(const ModuleGUI& panel, std::size_t requestedIndex, bool grow);
    /** Puts a panel into a row before `position` and shifts the panels behind it. */
    void InsertIntoRow(Rack& row, ModuleGUI& panel, std::size_t position);
    /** Rails, rail holes and panel images of the rows that overlap the clip, in doubled coordinates. */
    void PaintRows(juce::Graphics& g);
    /** Takes a copy that could not be placed out of the patch again. */
    void DiscardCopy(Voltarium::Module* module, ModuleGUI* panel);

    Voltarium::UndoRedoManager* _undoManager;
    ConnectionHandler _connectionHandler;
    ModuleMover _moduleMover;
    bool _operationOpen = false;
    Voltarium::SynthState* _synthState;
    std::vector<std::unique_ptr<Rack>> _rows;
    std::unique_ptr<Rack> _stagingRow;
    Voltarium::AutomationHandler* _automationHandler = nullptr;
    bool _layoutChanged = true;
    RackClickedListener _rackClickedListener;
    ModuleRemovedListener _moduleRemovedListener;
    std::unique_ptr<VoltariumMenuLook> _menuLook;
};

} // namespace VoltariumGUI
