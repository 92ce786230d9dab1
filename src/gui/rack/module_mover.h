#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace VoltariumGUI
{

class ModuleGUI;
class RackSystem;

/** Moves a module panel to another place in the rack: a panel dragged by its header, or the panel of a new
    module dragged in from outside.

    While a move runs, a two-thirds size, three-quarters opaque picture of the panel follows the mouse in a window
    of its own, the panel's old place is darkened, and every rack row is covered with drop zones (one before each
    panel and one after the last) or, where the panel does not fit, with a zone that only scrolls the rack. The
    drag itself is the rack system's drag-and-drop container's, with the description kDragDescription and an
    invisible one-pixel image. A drop moves the panel into the chosen row at the chosen place.

    The end callback of a move is called exactly once, with whether the panel was dropped; a move that is not
    dropped removes the panels of a new module. Destroying the mover (with its rack system) ends a move quietly:
    the rack is going, so neither it nor the callback, which may hold its panels, is called.

    Message thread only. One per rack system, a member of it. */
class ModuleMover : public juce::MouseListener
{
public:
    using EndCallback = std::function<void(bool dropped)>;

    static constexpr const char* kDragDescription = "Orx.Voltarium.MoveModule";

    class DropTarget;
    class FullRackAutoScrollHandler;
    class MovedModuleOverlay;

    explicit ModuleMover(RackSystem* rackSystem);
    ~ModuleMover() override;

    ModuleMover(const ModuleMover&) = delete;
    ModuleMover& operator=(const ModuleMover&) = delete;

    /** Starts moving the panels (exactly one is supported); a move still running ends first as not dropped.
        With removeIfNotDropped, the panels are removed from the rack when the move ends without a drop. */
    void StartMoving(const std::vector<ModuleGUI*>& panels, bool removeIfNotDropped, EndCallback onEnd);
    /** Places the moved panels in row rackIndex before the panel now at `position` (after the last for the
        number of panels), then ends the move as dropped. */
    void Drop(std::size_t rackIndex, std::size_t position);
    /** Ends a move: picture and zones go, a new module not dropped is removed, the callback is told. Nothing is
        left to do when a drop already ended the move. */
    void EndMove(bool dropped);

    bool IsMoving() const noexcept { return _moving; }
    /** The overlays and zones of the current move, children of the rack system component. */
    const std::unordered_set<juce::Component*>& GetMoveComponents() const noexcept { return _moveComponents; }
    /** The picture window following the mouse; null when no move runs. */
    const juce::ImageComponent* GetPicture() const noexcept { return _picture.get(); }

    /** The picture follows the mouse (the mover listens to the whole desktop while moving). */
    void mouseDrag(const juce::MouseEvent& e) override;

private:
    /** Free width of every row, counting the room the moved panels leave in their own row. */
    std::vector<int> ComputeFreeRoom() const;
    juce::Image RenderPicture(ModuleGUI& panel) const;
    void AddMoveComponent(std::unique_ptr<juce::Component> component);
    void CreateZones(int neededWidth);
    void ShowPicture(const juce::Image& picture);
    void DeletePictureAndZones();
    /** A new module's panels that were not dropped leave the rack with their modules. */
    void RemovePanelsNotDropped();
    /** The panels given to StartMoving, without those deleted since. */
    std::vector<ModuleGUI*> LivePanels() const;
    juce::Component* GetRackComponent() const;

    std::unique_ptr<juce::ImageComponent> _picture;
    RackSystem* _rackSystem;
    bool _moving = false;
    std::unordered_set<juce::Component*> _moveComponents; // owned
    std::vector<ModuleGUI*> _movedPanels;
    bool _removeIfNotDropped = false;
    std::vector<ModuleGUI*> _panelsToRemove;
    EndCallback _onEnd;
    // Whether each of the panels to remove still lives: a panel deleted during a move is left alone.
    std::vector<juce::Component::SafePointer<juce::Component>> _panelGuards;
};

/** A place where the moved panel can land: row rackIndex, before the panel at `position`. Hovered, it shows an
    orange bar over the gap. */
class ModuleMover::DropTarget : public juce::Component, public juce::DragAndDropTarget
{
public:
    DropTarget(ModuleMover& mover, std::size_t rackIndex, std::size_t position);

    std::size_t GetRackIndex() const noexcept { return _rackIndex; }
    std::size_t GetPosition() const noexcept { return _position; }
    bool IsHovered() const noexcept { return _hovered; }

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void paint(juce::Graphics& g) override;

private:
    ModuleMover* _mover;
    std::size_t _rackIndex;
    std::size_t _position;
    bool _hovered = false;
};

/** Covers a row that cannot take the moved panel: it only scrolls the rack near the viewport's edges, and a
    release over it drops nothing. */
class ModuleMover::FullRackAutoScrollHandler : public juce::Component, public juce::DragAndDropTarget
{
public:
    explicit FullRackAutoScrollHandler(ModuleMover& mover);

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    ModuleMover* _mover;
};

/** Darkens the moved panel's old place by half. */
class ModuleMover::MovedModuleOverlay : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;
};

} // namespace VoltariumGUI
