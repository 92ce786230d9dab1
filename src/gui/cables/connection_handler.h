#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Voltarium
{
class Module;
class SynthState;
class UndoRedoManager;
} // namespace Voltarium

namespace VoltariumGUI
{

class ModuleGUI;
class RackSystem;
struct CableColour;

/** Every cable of one rack system.

    The handler knows which jack stands for which module port (two registries, filled when panels link their
    jacks), keeps the table of cables that the rack shows (an input jack holds at most one cable, an output jack
    any number), and turns connections and disconnections into operations on the rack system's synth state. After
    a patch change it rebuilds its table from the synth state; when a panel goes it forgets that panel's jacks.
    It also tracks the jack and panel under the mouse (it listens to the whole rack) and offers the cable menu of
    a jack, whose "Delete Cable" is one undo step.

    Only the registries and the cable table live here; the engine holds the real connections. A cable the engine
    refused stays in the table until the next reload.

    A cable is pulled with the mouse: a press on a jack starts it (a connected input hands over its plug), the
    release over a jack of the other direction plugs it in; with Shift the whole bundle of parallel cables of
    multi-channel ports and neighbouring panels of the same type goes at once. Every pull is one whole-patch undo
    step. The cables are painted over the panels from a double-resolution picture of the resting cables, with
    plugs at their ends.

    Threads: a document may build its rack system and panels away from the message thread, while the rack is not
    on screen. On that path only Init (which posts the mouse-listener registration to the message thread), the
    linking of jacks and ReloadWiresFromPatch (tables, and a repaint the framework allows off screen) run here.
    Everything else (cables from the user, the cable menu, hover) runs on the message thread.

    One per rack system, a member of it; the registries hold non-owning pointers, as jacks belong to their panels.
    The rack system calls Clear before it deletes its panels, so that the jacks' and panels' destructors leave the
    tables alone from then on. */
class ConnectionHandler : public juce::MouseListener, public juce::Timer
{
public:
    class IOControl;

    /** Label of the undo step of the cable menu's "Delete Cable". */
    static constexpr const char* kDisconnectLabel = "Disconnect Wire";
    /** Modules carrying this tag get no cable on a reload; the engine keeps their connections. */
    static constexpr const char* kIgnoredTag = "VoltariumGUI::ConnectionHandler.Ignored";

    /** Consumer jack to the producer jack it is plugged into. */
    using ConnectionTable = std::unordered_map<IOControl*, IOControl*>;
    /** Producer jack to the number of cables leaving it. */
    using ProducerCounts = std::unordered_map<IOControl*, std::uint64_t>;

    /** Empty tables, idle, wire opacity 1. The rack system is the owner and the coordinate space of the cables;
        it may be null for a handler that only keeps tables (nothing is repainted and the engine is not called). */
    explicit ConnectionHandler(RackSystem* rackSystem);
    ~ConnectionHandler() override;

    ConnectionHandler(const ConnectionHandler&) = delete;
    ConnectionHandler& operator=(const ConnectionHandler&) = delete;

    // ---- Cables ----

    /** Plugs a cable from an output jack into an input jack: an existing cable of the input is disconnected
        first, then the synth state is asked to connect and the table records the cable. Null jacks or jacks of
        the wrong kind are reported and change nothing. */
    void Connect(IOControl* producer, IOControl* consumer);
    /** Unplugs the cable of an input jack, in the synth state and in the table; answers the producer jack it was
        plugged into, or null (reported) when the input had no cable. */
    IOControl* Disconnect(IOControl* consumer);
    /** Unplugs every cable leaving an output jack. */
    void DisconnectProducer(IOControl* producer);

    /** Rebuilds the table from the synth state's connections, finding each end's jack in the registries. A
        connection whose jacks are not registered, or that touches a module tagged kIgnoredTag, gets no cable.
        The engine is not changed. */
    void ReloadWiresFromPatch();

    /** Forgets every jack of a module whose panel goes: its registry entries and every cable in which one of its
        jacks appears, as producer or as consumer, so that no record is left pointing at a jack about to die. The
        other end's count drops with it. The engine is not changed (the caller removes the module). Nothing while
        closing. */
    void UnregisterModule(Voltarium::Module* module);

    /** Teardown, before the rack system deletes its panels: empties the tables and registries, ends a pull and
        marks the handler as closing, so that jack destructors and UnregisterModule leave it alone. */
    void Clear();
    bool IsShuttingDown() const noexcept { return _shuttingDown; }

    // ---- Queries ----

    /** The producer jack plugged into an input jack, or null. */
    IOControl* GetProducerOf(const IOControl* consumer) const;
    /** Number of cables leaving an output jack. */
    std::uint64_t GetCableCount(const IOControl* producer) const;
    /** True when the jack has a cable: an input in the table, or an output with a count above 0. */
    bool HasCable(const IOControl* jack) const;
    const ConnectionTable& GetConnections() const noexcept { return _connections; }

    /** The jack registered for a port, or null. */
    IOControl* FindOutputJack(Voltarium::Module* module, const std::string& output) const;
    IOControl* FindInputJack(Voltarium::Module* module, const std::string& input, std::int64_t modulationIndex) const;
    std::size_t GetRegisteredJackCount() const noexcept { return _outputs.size() + _inputs.size(); }

    RackSystem* GetRackSystem() const noexcept { return _rackSystem; }

    // ---- Hover ----

    IOControl* GetHoveredJack() const noexcept { return _hoveredJack; }
    /** The visible panel under the mouse; null once that panel is deleted. */
    ModuleGUI* GetHoveredPanel() const;

    /** Hover tracking; the drag and the release belong to pulling a cable. */
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // ---- Pulling a cable (connection_handler_pull.cpp) ----

    /** One cable of a pull: the jack on the fixed side, the jack on the mouse side (null over no jack). */
    using JackPair = std::pair<IOControl*, IOControl*>;

    /** Pull states: idle, fixed end is an output (also a plug carried away from an input), fixed end is an input. */
    static constexpr int kIdle = 0;
    static constexpr int kFromOutput = 1;
    static constexpr int kFromInput = 2;

    static constexpr const char* kConnectLabel = "Connect Wire";
    static constexpr const char* kDisconnectBundleLabel = "Disconnect Wires";

    /** A left press on a jack starts a pull from it, as one pending whole-patch command: from an output a new
        cable, from a connected input its cable (unplugged at once, with its still-plugged bundle as companions),
        from a free input a new cable. A pull in progress is released first. Throws std::runtime_error for a jack
        that is both input and output, or neither; no command is left pending then. */
    void StartPullingWire(IOControl* jack, const juce::MouseEvent& e);
    /** Ends a pull in progress without connecting; nothing while idle. */
    void CancelCurrentAction();
    /** Ends a pull without connecting: an unplugged cable stays removed ("Disconnect Wire", or "Disconnect Wires"
        for a lifted bundle), a new cable leaves no undo step. */
    void ReleaseWire();
    /** The release, in rack system coordinates: over a jack of the other direction the pending cables are
        plugged in (all of them with Shift, else the first) as one "Connect Wire" step; elsewhere ReleaseWire. */
    void FinishPullingWire(const juce::MouseEvent& e);
    /** The pulled cable and its parallel companions at the stored mouse position: lines in rack coordinates and
        jack pairs, the pulled cable first. True when the mouse is over a matching jack. */
    bool ComputePendingWires(std::vector<juce::Line<float>>& lines, std::vector<JackPair>& pairs);
    /** What has to be repainted for the pending cables, their sag and the multi-channel hint. */
    juce::Rectangle<int> GetPendingWiresArea();

    int GetPullState() const noexcept { return _state; }
    IOControl* GetFixedJack() const noexcept { return _fixedJack; }
    bool IsUnplugging() const noexcept { return _unplugged; }
    bool IsMultiChannelMode() const noexcept { return _multiChannelMode; }
    const std::vector<JackPair>& GetCompanions() const noexcept { return _companions; }

    /** While pulling: auto-scroll, follow the mouse and Shift. Never throws. */
    void mouseDrag(const juce::MouseEvent& e) override;
    /** While pulling: FinishPullingWire. Never throws. */
    void mouseUp(const juce::MouseEvent& e) override;
    /** Every 15 ms while pulling: follows Shift, even while the mouse stands still. Never throws. */
    void timerCallback() override;

    // ---- Drawing (connection_handler_drawing.cpp) ----

    /** Opacity of the resting cables, 0 to 1; written by the engine, which repaints when it changes. */
    float GetWireOpacity() const noexcept { return _wireOpacity.load(std::memory_order_relaxed); }
    void SetWireOpacity(float opacity) noexcept { _wireOpacity.store(opacity, std::memory_order_relaxed); }

    /** Re-creates the picture of the resting cables, cleared, for a rack system of this size. */
    void SetCacheSize(int width, int height);
    const juce::Image& GetWireCache() const noexcept { return _wireCache; }
    /** The cables changed: the picture and the plugs are redrawn on the next paint; with repaint, the rack system
        is repainted. */
    void MarkWiresDirty(bool repaint);
    bool AreWiresDirty() const noexcept { return _wiresDirty; }
    /** Paints plugs, resting cables, the pulled cable with its companions and the multi-channel hint, in the rack
        system's coordinates. The rack system's paintOverChildren passes false, false. */
    void PaintWires(juce::Graphics& g, bool onlyHovered, bool skipPulled);

    /** Draws every resting cable into the picture, at twice the size. */
    void RedrawWireCache();
    /** One plug per cable end position, sorted by y, then x. */
    void RebuildPlugMap();
    void DrawPlugs(juce::Graphics& g);
    /** The resting cables: with hoverOnly only those of the jack under the mouse (full strength); with
        uniformAlpha all at alpha; else those of the hovered jack at full strength and the others at alpha. */
    void DrawAllWires(juce::Graphics& g, bool hoverOnly, bool uniformAlpha, float alpha);
    /** One cable sagging between two points, its lowest bend kept 4 pixels above limitHeight: layered strokes,
        or a dashed light line. */
    static void DrawWire(juce::Graphics& g, juce::Point<float> start, juce::Point<float> end, float limitHeight,
                         const CableColour& colour, float alpha, bool dashed);
    /** The colour of a cable, from where its two jacks sit on their panels. */
    static const CableColour& ColourOf(const IOControl* producer, const IOControl* consumer);

    int GetHintWidth() const noexcept { return _hintWidth; }
    int GetHintHeight() const noexcept { return _hintHeight; }

private:
    struct OutputKey
    {
        Voltarium::Module* module;
        std::string name;
    };
    struct InputKey
    {
        Voltarium::Module* module;
        std::string name;
        std::int64_t modulationIndex;
    };
    /** Module address first, then the name byte-wise (a shorter name first on a common prefix), then the
        modulation index. */
    struct KeyOrder
    {
        bool operator()(const OutputKey& a, const OutputKey& b) const;
        bool operator()(const InputKey& a, const InputKey& b) const;
    };
    using OutputRegistry = std::map<OutputKey, IOControl*, KeyOrder>;
    using InputRegistry = std::map<InputKey, IOControl*, KeyOrder>;

    friend class IOControl;

    void RegisterOutput(OutputKey key, IOControl* jack);
    void RegisterInput(InputKey key, IOControl* jack);
    /** A jack leaves the table and the counts: every cable it appears in. */
    void ForgetJack(IOControl* jack);
    /** A dying jack leaves the registry too, where it is the jack registered for its port. */
    void UnregisterJack(IOControl* jack);

    IOControl* FindProducerForReload(const OutputKey& key) const;
    IOControl* FindConsumerForReload(const InputKey& key) const;
    void RecordCable(IOControl* producer, IOControl* consumer);
    void DropProducerCount(IOControl* producer);

    void RepaintWireEnds(IOControl* producer, IOControl* consumer);
    void RepaintRackSystem();

    // What the handler asks of its rack system (null or nothing without one).
    juce::Component* GetRackComponent() const;
    Voltarium::SynthState* GetSynthState() const;
    Voltarium::UndoRedoManager* GetUndoRedoManager() const;
    juce::LookAndFeel* GetMenuLook() const;
    /** The visible panel under a point of the rack system component, or null. */
    ModuleGUI* FindVisiblePanelAt(juce::Point<int> position) const;
    /** Listens to the jack's component, through the rack system's deferred registration. */
    void ListenToJack(juce::Component* jack);
    /** A jack's cable anchor in rack system coordinates. */
    juce::Point<float> AnchorInRack(IOControl* jack) const;

    // Pulling
    /** Shift was pressed or released during an unplugging pull: the companions follow (lifted or plugged back). */
    void UpdateCompanions();
    /** Repaints what the pending cables covered before and after a change of the mouse position or of Shift. */
    void RepaintPendingChange(const std::function<void()>& change);
    /** The whole-patch command of the pull: recorded with this label (empty keeps the one given at the start). */
    void FinalizePullCommand(const std::string& label);

    // Drawing
    /** Loads the two multi-channel hint pictures and takes the hint size from them. */
    void LoadHints();

    // Pulling: 0 idle, 1 fixed end is an output, 2 fixed end is an input.
    int _state = 0;
    bool _unplugged = false;
    std::vector<JackPair> _companions;
    IOControl* _fixedJack = nullptr;
    float _mouseX = 0.0f;
    float _mouseY = 0.0f;
    bool _multiChannelMode = false;

    std::atomic<float> _wireOpacity{1.0f};
    RackSystem* _rackSystem;

    IOControl* _hoveredJack = nullptr;
    juce::Component::SafePointer<juce::Component> _hoveredPanel; // a ModuleGUI

    ConnectionTable _connections;
    ProducerCounts _producerCounts;
    OutputRegistry _outputs;
    InputRegistry _inputs;

    bool _shuttingDown = false;

    // Drawing
    struct Plug
    {
        float x;
        float y;
        bool consumerEnd;
        const CableColour* colour;
    };
    /** ARGB picture of the resting cables at twice the rack system's size, "scaling" 0.5. */
    juce::Image _wireCache;
    /** Keyed by position, y first: one plug per cable end position. */
    std::map<std::uint64_t, Plug> _plugMap;
    bool _wiresDirty = true;
    bool _plugsDirty = true;
    juce::Image _hintNToN;
    juce::Image _hint1ToN;
    int _hintWidth = 0;
    int _hintHeight = 0;
};

/** A control standing for one module port towards the cable handler: where its cables attach and which port it
    is linked to. A control starts unlinked, without handler and module; the panel gives it both when it adds it
    (a panel outside a rack gives only the module), and the control's definition links it to a port by name. An
    input link carries the modulation index: 0 for the input itself, n for modulation amount n of a CV input.

    A dying control takes its cables and its registry entry out of the handler (unless the handler is closing). */
class ConnectionHandler::IOControl
{
public:
    IOControl() = default;
    virtual ~IOControl();

    IOControl(const IOControl&) = delete;
    IOControl& operator=(const IOControl&) = delete;

    /** Where cables attach, in the control's own coordinates: the centre of its component, (0, 0) for a control
        that is not a component. */
    virtual juce::Point<float> GetWireAnchor();
    /** Repaints the control's component, if it is one. */
    virtual void RepaintControl();

    /** Gives the control its handler; a control that is a component then gets the handler as a mouse listener
        (of the component itself, not its children), on the message thread. */
    void Init(ConnectionHandler* handler);
    /** The panel's name for Init. */
    void SetConnectionHandler(ConnectionHandler* handler) { Init(handler); }
    ConnectionHandler* GetConnectionHandler() const noexcept { return _handler; }
    void SetModule(Voltarium::Module* module) noexcept { _module = module; }
    Voltarium::Module* GetModule() const noexcept { return _module; }

    /** Links the control to a module input, or to modulation amount `modulationIndex` of a CV input, and
        registers it with the handler; a port already registered keeps its first jack. Throws std::runtime_error
        without handler or module. */
    void LinkToInput(const std::string& name, std::int64_t modulationIndex = 0);
    /** Links the control to a module output; as LinkToInput otherwise. */
    void LinkToOutput(const std::string& name);

    bool IsProducer() const noexcept { return _isProducer; }
    bool IsConsumer() const noexcept { return _isConsumer; }
    /** Linked to a named port, input or output. */
    bool IsLinked() const noexcept;
    Voltarium::Module* GetOutputModule() const noexcept { return _outputModule; }
    const std::string& GetOutputName() const noexcept { return _outputName; }
    Voltarium::Module* GetInputModule() const noexcept { return _inputModule; }
    const std::string& GetInputName() const noexcept { return _inputName; }
    std::int64_t GetModulationIndex() const noexcept { return _modulationIndex; }

    /** The name under which the panel indexes the control: its component's name when set, else its multi-channel
        name. */
    std::string GetIOName();
    /** The output name of a producer, or the input name of a consumer followed by ":" and the modulation index
        when that is not 0; empty while unlinked. Cached on first use. */
    std::string GetMultiChannelName();

    /** One step along the control's multi-channel chain: the next or previous port of its module's multi-channel
        list on the same panel, or the same port on the next or previous panel of the row when that panel shows a
        module of the same type. Null at the end of the chain (and, reported, for a control outside a panel). */
    IOControl* GetMultiChannelNextInModule();
    IOControl* GetMultiChannelNextInNeighbor();
    IOControl* GetMultiChannelPreviousInModule();
    IOControl* GetMultiChannelPreviousInNeighbors();
    /** True when the control's port belongs to a multi-channel list of its module. */
    bool IsInMultiChannelList();

    /** A left press: forwarded to the handler. Throws std::runtime_error without handler or module. */
    void StartPullingWire(const juce::MouseEvent& e);
    /** A right press at a screen position: the cable menu, with one entry "Delete Cable", shown only when the
        control has a cable. Nothing without a handler. */
    void ShowCableMenu(int screenX, int screenY);
    /** The cable menu's choice: 1 deletes the cable (every cable of an output) as one undo step. */
    void HandleCableMenuResult(int result);

private:
    ConnectionHandler* _handler = nullptr;
    Voltarium::Module* _module = nullptr;
    bool _isProducer = false;
    bool _isConsumer = false;
    Voltarium::Module* _outputModule = nullptr;
    std::string _outputName;
    Voltarium::Module* _inputModule = nullptr;
    std::string _inputName;
    std::int64_t _modulationIndex = 0;
    std::string _multiChannelName;
};

} // namespace VoltariumGUI
