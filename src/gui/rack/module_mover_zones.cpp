/*
 * Reacts to a module panel being dragged over the rack. Both drag targets accept a drag by its
 * description alone and pass its moves to one shared scroll helper. A drop target also shows a bar
 * while hovered, and on a drop hands its row and position to the mover, which does the actual
 * move.
 */
#include "gui/rack/module_mover.h"

namespace VoltariumGUI
{

namespace
{

constexpr juce::uint32 kDropBarColour = 0xFFFF691A;
// The alpha 0x80 out of 0xFF is about half, so whatever lies underneath stays visible but
// darkened.
constexpr juce::uint32 kOverlayColour = 0x80000000;
constexpr int kDropBarWidth = 8;
constexpr int kScrollBorder = 15;
constexpr int kScrollSpeed = 10;

bool IsModuleMove(const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString() == ModuleMover::kDragDescription;
}

// Scrolls the rack's viewport when the drag comes near its edges; the container's auto-repeat keeps this going
// while the mouse is held still.
void AutoScrollRack(juce::Component& zone, juce::Point<int> position)
{
    auto* rack = zone.getParentComponent();
    if (rack == nullptr)
        return;
    // The search starts above the zone's parent; a rack shown without a viewport simply does not
    // scroll.
    auto* viewport = rack->findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return;
    // The position is relative to the zone, while autoScroll expects viewport coordinates, so it
    // goes through screen coordinates (the null source). At x = 12, inside the 15 pixel border,
    // the view moves by 3; at x = 2 it would be 13, capped at 10.
    const auto inViewport = viewport->getLocalPoint(nullptr, zone.localPointToGlobal(position));
    viewport->autoScroll(inViewport.x, inViewport.y, kScrollBorder, kScrollSpeed);
}

} // namespace

// ---- DropTarget ----

ModuleMover::DropTarget::DropTarget(ModuleMover& mover, std::size_t rackIndex, std::size_t position)
    : _mover(&mover), _rackIndex(rackIndex), _position(position)
{}

bool ModuleMover::DropTarget::isInterestedInDragSource(const SourceDetails& details)
{
    return IsModuleMove(details);
}

void ModuleMover::DropTarget::itemDragEnter(const SourceDetails& /*details*/)
{
    _hovered = true;
    repaint();
}

void ModuleMover::DropTarget::itemDragMove(const SourceDetails& details)
{
    AutoScrollRack(*this, details.localPosition);
}

void ModuleMover::DropTarget::itemDragExit(const SourceDetails& /*details*/)
{
    _hovered = false;
    repaint();
}

// The row and position are those given at construction, so they fit only while the rows keep that
// order.
void ModuleMover::DropTarget::itemDropped(const SourceDetails& /*details*/)
{
    _mover->Drop(_rackIndex, _position);
}

void ModuleMover::DropTarget::paint(juce::Graphics& g)
{
    // The bar's middle is the gap where the panel lands; the zone starts 4 pixels before it.
    if (_hovered)
    {
        g.setColour(juce::Colour(kDropBarColour));
        g.fillRect(0, 0, kDropBarWidth, getHeight());
    }
}

// ---- FullRackAutoScrollHandler ----

ModuleMover::FullRackAutoScrollHandler::FullRackAutoScrollHandler(ModuleMover& mover) : _mover(&mover) {}

bool ModuleMover::FullRackAutoScrollHandler::isInterestedInDragSource(const SourceDetails& details)
{
    return IsModuleMove(details);
}

void ModuleMover::FullRackAutoScrollHandler::itemDragMove(const SourceDetails& details)
{
    AutoScrollRack(*this, details.localPosition);
}

// The override is required, but this target has no position to drop at, so the mover is not
// called.
void ModuleMover::FullRackAutoScrollHandler::itemDropped(const SourceDetails& /*details*/) {}

// ---- MovedModuleOverlay ----

void ModuleMover::MovedModuleOverlay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kOverlayColour));
}

} // namespace VoltariumGUI
