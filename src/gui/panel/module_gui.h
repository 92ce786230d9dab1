#pragma once

#include "gui/cables/connection_handler.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/linking/mmpc_source.h"
#include "gui/services/control_timer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Voltarium
{
class Module;
class UndoRedoManager;
} // namespace Voltarium

namespace VoltariumGUI
{

class AutomatableControl;
class MMPCControl;
class ModuleServiceProvider;
class Rack;
class SketchControlPlaceholder;

/** The front panel of one module in the rack, and the base of every module's panel class.

    A panel class is built by the GUI creator its module type registered with the module factory, from
    (provider, module); its constructor calls this one, loads its GUI definition and configures its controls by
    name, and the factory then calls RegisterControls. The panel

    - draws its panel image (stored at twice its drawn size, drawn at half scale) and lays out the controls of its
      GUI definition, binding each to the module port its record links;
    - registers every control with the services that need it: the provider's control tick, its cable handler and
      its update group;
    - ties the module's automatable controls to host automation on its first control tick;
    - moves with the mouse (one undo step when it lands somewhere else) and opens the panel menu on presses in
      its top strip;
    - answers the linked-control protocol and the cable handler's multi-channel lookups.

    Threads: panels are built, and their definitions loaded, on whichever thread builds their document. That path
    makes no framework call that needs the message thread: mouse listeners go through the provider's
    AddMouseListenerSafely and control ticks through its AddControlTimer, which defer the change to the message
    thread. No tick of the panel or of its controls is registered before RegisterControls: the message thread
    would otherwise tick a panel whose class is still loading its definition on the building thread (automation
    set up with controls missing, controls read while being configured). Everything else (ticks, painting,
    presses, menus) runs on the message thread.

    Problems are reported on the error stream and the operation does nothing more; nothing throws. */
class ModuleGUI : public juce::Component, public GUIDefinitionLoader, public ControlTimer, public MMPCSource
{
public:
    static constexpr int kPanelHeight = 345;
    static constexpr int kOneUnitPanelHeight = 138;
    static constexpr int kHandleHeight = 27;
    /** Colour of a panel that has no panel image. */
    static constexpr juce::uint32 kBlankPanelColour = 0xff707070;

    /** `provider` must not be null; `module` may be. The panel is width × 345 (× 138 for the 1U row) until a
        definition load sizes it from its image. It holds one reference of the module, registers with the
        provider and, when the module names automated inputs, asks for its tick so that automation is set up on
        the first tick. */
    ModuleGUI(ModuleServiceProvider* provider, Voltarium::Module* module, int width, bool oneUnitRow);
    /** Takes the module's cables out of the provider's cable handler and the panel's ticks out of the provider,
        unregisters, releases the module and deletes the components the panel owns. The definition controls go
        with the loader. */
    ~ModuleGUI() override;

    // ---- Definition ----

    /** Loads the panel image and the controls of the definition `name`. In normal mode the image is the panel's
        background and sizes the panel; in small mode image and controls go on a new image component, stored
        under the name (see FindPanelImage), that the panel class adds and positions itself. A definition that
        fails is reported; a small-mode image component is then dropped. */
    void LoadGUIDefinition(const std::string& name, bool smallMode);

    /** Places a control made from the definition: a component gets the rectangle, is added (visible, owned by
        the loader) and bound to the module; a placeholder goes to HandlePlaceholder. */
    void AddLoadedChild(SketchControl* control, int x, int y, int w, int h) override;
    /** A "placeholder" record; panels that show a component of their own there override this. */
    virtual void HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int w, int h);

    /** Adds a control to the panel (to the small-mode image component while one loads) at the end of the child
        order; with takeOwnership the panel deletes it. Control timers tick from RegisterControls on, I/O
        controls get the provider's cable handler and the panel's module. */
    void Add(juce::Component* component, bool makeVisible, bool takeOwnership);

    /** Indexes the controls added so far: fits adjustable bounds, files I/O controls by I/O name and linked
        controls by id (the first of a name stays), collects automatable controls and enters update-group members
        in the provider's update group, then registers the ticks asked for so far. Called once, by the module
        factory, right after the panel class's constructor. */
    void RegisterControls();

    /** The small-mode image component stored under a definition name, or null. */
    juce::ImageComponent* FindPanelImage(const std::string& definitionName) const;

    // ---- Ticks and automation ----

    /** Asks for the panel's own tick, for panels that show live values without automation. */
    void StartControlTimer();
    /** Every 33 ms: UpdateDisplay, automation set-up on the first tick, then every automated control takes its
        variable's value without notifying. */
    void ControlTimerTick() override;
    /** Every automatable control takes its variable's value without notifying: after a patch load, or after the
        document changed an automated value itself. */
    void UpdateAutomatableControls();
    /** Called at the start of each tick; panels that show live values override it. */
    virtual void UpdateDisplay() {}

    // ---- Lookups ----

    /** The first I/O control added under that I/O name, or null. */
    ConnectionHandler::IOControl* FindIOControl(const std::string& ioName) const;
    /** The panel's I/O control for the next (previous) channel of the io's multi-channel port, or null. */
    ConnectionHandler::IOControl* GetMultiChannelNext(ConnectionHandler::IOControl* io) const;
    ConnectionHandler::IOControl* GetMultiChannelPrevious(ConnectionHandler::IOControl* io) const;

    /** The rack row (or the rack system's staging row) that holds the panel, or null. */
    Rack* GetRack() const;
    /** The panel's position in that row, or -1. */
    int GetIndexInRack() const;
    /** The provider's undo manager, or null. */
    Voltarium::UndoRedoManager* GetUndoRedoManager() const;
    /** The module type's display name; "Unknown" without module or name. */
    std::string GetDisplayName() const;

    Voltarium::Module* GetModule() const noexcept { return _module; }
    ModuleServiceProvider* GetProvider() const noexcept { return _provider; }
    const juce::Image& GetPanelImage() const noexcept { return _panelImage; }
    /** Every control added with Add, in order. */
    const std::vector<juce::Component*>& GetControlList() const noexcept { return _controls; }
    const std::vector<AutomatableControl*>& GetAutomatableControls() const noexcept { return _automatableControls; }
    /** The controls tied to host automation; filled on the first tick. */
    const std::vector<AutomatableControl*>& GetAutomatedControls() const noexcept { return _automatedControls; }
    /** The linked control registered under an MMPC id on this panel, or null. */
    MMPCControl* FindLinkedControl(const std::string& controlId) const;

    // ---- Flags the rack reads ----

    /** False takes "Remove" and both "Duplicate" entries out of use; cleared for panels in the 1U row. */
    bool IsRemovable() const noexcept { return _removable; }
    void SetRemovable(bool removable) noexcept { _removable = removable; }
    /** False stops presses from moving the panel. */
    bool IsMovable() const noexcept { return _movable; }
    void SetMovable(bool movable) noexcept { _movable = movable; }
    /** While set, paint draws the panel image; a rack system that paints its panels' images clears it. */
    bool PaintsOwnImage() const noexcept { return _paintsOwnImage; }
    void SetPaintsOwnImage(bool paintsOwnImage) noexcept { _paintsOwnImage = paintsOwnImage; }

    /** The panel's online help: the manual's address followed by the page and "/"; an empty page clears it. */
    void SetHelpPage(const std::string& page);
    const std::string& GetHelpAddress() const noexcept { return _helpAddress; }

    // ---- Presses and the panel menu ----

    /** Height of the top strip that reacts to presses. */
    virtual int GetHandleHeight() { return kHandleHeight; }
    /** In the top strip: a right press opens the panel menu, a left press starts moving a movable panel. */
    void mouseDown(const juce::MouseEvent& e) override;
    /** Shows the panel menu at a screen position; returns at once. */
    void ShowContextMenu(int screenX, int screenY);
    /** Carries out a choice of the panel menu (0: dismissed). */
    void HandleMenuOption(int option);

    void paint(juce::Graphics& g) override;

    // ---- Linked controls ----

    /** True while Alt is held, from the last modifier state the framework saw. */
    bool IsLinkModifierDown() override;
    /** The control with the same id on the neighbouring panels of the same module type in the row: left
        neighbours nearest first, then right ones; each walk stops at a panel of another type. */
    std::vector<MMPCControl*> CollectLinkedControls(MMPCControl* control) override;

private:
    /** Ties the controls the module's automation list names to host automation, through a group that reports
        their gestures to the rack system's automation handler. */
    void SetupAutomation();
    /** Registers the tick with the provider once the panel is complete; until then it waits. */
    void RequestTick(ControlTimer* timer);
    /** Starts moving the panel, with one "Move ..." undo step when it lands elsewhere. A move still running (a
        new module being dragged in) ends first, not dropped. */
    void StartMove();
    /** The panel's position in a row, or -1. */
    int IndexIn(const Rack* row) const;
    ConnectionHandler::IOControl* FindChannel(ConnectionHandler::IOControl* io, bool next) const;

    juce::Image _panelImage;
    Voltarium::Module* _module;
    ModuleServiceProvider* _provider;
    std::vector<AutomatableControl*> _automatedControls;
    std::vector<AutomatableControl*> _automatableControls;
    std::vector<juce::Component*> _ownedControls;
    std::vector<juce::Component*> _controls;
    std::unordered_map<std::string, ConnectionHandler::IOControl*> _ioControlsByName;
    std::unordered_map<std::string, MMPCControl*> _linkedControlsById;
    std::unordered_map<MMPCControl*, std::string> _idsOfLinkedControls;
    std::map<std::string, juce::ImageComponent*> _smallModeImages;
    juce::ImageComponent* _currentChildParent = nullptr;
    bool _removable = true;
    bool _movable = true;
    std::string _helpAddress;
    bool _paintsOwnImage = true;
    bool _automationSetupPending = false;
    bool _complete = false; // set by RegisterControls
    std::vector<ControlTimer*> _waitingTicks;
};

} // namespace VoltariumGUI
