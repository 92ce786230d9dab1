/*
 * Tracks what lies under the mouse, in the rack component's coordinates. Moves set the hovered
 * panel and the mouse position that a pull also reads; enter and exit events set and clear the
 * hovered jack. The accessors return null without a rack system, so their callers have to check.
 */
#include "gui/cables/connection_handler.h"

#include "gui/look/voltarium_menu_look.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"

// The handler's view of its rack system (whose component is the coordinate space of the cables) and the hover
// tracking over it. A handler without a rack system keeps its tables only.

namespace VoltariumGUI
{

juce::Component* ConnectionHandler::GetRackComponent() const
{
    return _rackSystem;
}

Voltarium::SynthState* ConnectionHandler::GetSynthState() const
{
    return _rackSystem != nullptr ? _rackSystem->GetSynthState() : nullptr;
}

Voltarium::UndoRedoManager* ConnectionHandler::GetUndoRedoManager() const
{
    return _rackSystem != nullptr ? _rackSystem->GetUndoRedoManager() : nullptr;
}

juce::LookAndFeel* ConnectionHandler::GetMenuLook() const
{
    return _rackSystem != nullptr ? _rackSystem->GetMenuLook() : nullptr;
}

ModuleGUI* ConnectionHandler::FindVisiblePanelAt(juce::Point<int> position) const
{
    if (_rackSystem == nullptr)
        return nullptr;
    // The first visible row containing the point decides: a gap or hidden panel there gives null,
    // and later rows are not tried.
    for (std::size_t index = 0; index < _rackSystem->GetNumRacks(); ++index)
    {
        Rack* row = _rackSystem->GetRack(index);
        if (row == nullptr || !row->isVisible() || !row->getBounds().contains(position))
            continue;
        // GetModuleAt is given row coordinates: (130, 250) in a row placed at (0, 200) becomes
        // (130, 50).
        const auto inRow = position - row->getPosition();
        ModuleGUI* panel = row->GetModuleAt(inRow.x, inRow.y);
        return panel != nullptr && panel->isVisible() ? panel : nullptr;
    }
    return nullptr;
}

ModuleGUI* ConnectionHandler::GetHoveredPanel() const
{
    // The downcast holds because mouseMove stores nothing but ModuleGUI panels here.
    return static_cast<ModuleGUI*>(_hoveredPanel.getComponent());
}

void ConnectionHandler::ListenToJack(juce::Component* jack)
{
    if (_rackSystem != nullptr)
        _rackSystem->AddMouseListenerSafely(jack, this, false);
}

// ---- Hover ----

void ConnectionHandler::mouseMove(const juce::MouseEvent& e)
{
    auto* rack = GetRackComponent();
    if (rack == nullptr)
        return;
    // The event may come from a jack, whose own coordinates would not match the rows.
    const auto position = e.getEventRelativeTo(rack).getPosition();
    _mouseX = static_cast<float>(position.x);
    _mouseY = static_cast<float>(position.y);
    if (ModuleGUI* panel = FindVisiblePanelAt(position))
    {
        _hoveredPanel = panel;
        rack->repaint();
    }
    else if (_hoveredPanel != nullptr)
    {
        _hoveredPanel = nullptr;
        rack->repaint();
    }
}

void ConnectionHandler::mouseEnter(const juce::MouseEvent& e)
{
    // A jack is not a component by its own type, hence the cross-cast from the component that got
    // the event.
    auto* jack = dynamic_cast<IOControl*>(e.eventComponent);
    if (jack != nullptr)
        _hoveredJack = jack;
    if (jack != nullptr || dynamic_cast<ModuleGUI*>(e.eventComponent) != nullptr)
        RepaintRackSystem();
}

void ConnectionHandler::mouseExit(const juce::MouseEvent& e)
{
    auto* rack = GetRackComponent();
    if (e.eventComponent == nullptr)
        return;
    // Leaving the rack component itself ends both hovers.
    if (e.eventComponent == rack)
    {
        _hoveredJack = nullptr;
        _hoveredPanel = nullptr;
        RepaintRackSystem();
    }
    else if (_hoveredJack != nullptr && e.eventComponent == dynamic_cast<juce::Component*>(_hoveredJack))
    {
        // Reached only for the jack still recorded, so a late exit from a previous jack cannot
        // clear the one entered since.
        _hoveredJack = nullptr;
        RepaintRackSystem();
    }
    else if (e.eventComponent == _hoveredPanel)
    {
        // The panel stays recorded, since the mouse may only have moved onto a jack inside it; the
        // next mouseMove replaces or clears it.
        RepaintRackSystem();
    }
}

} // namespace VoltariumGUI
