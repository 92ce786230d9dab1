#include "gui/cables/connection_handler.h"

// The handler's view of its rack system: where it repaints, which synth state it wires, the undo manager and
// menu look of the cable menu, the panels under the mouse. Answered without a rack system until it exists.

namespace VoltariumGUI
{

juce::Component* ConnectionHandler::GetRackComponent() const
{
    return nullptr;
}

Voltarium::SynthState* ConnectionHandler::GetSynthState() const
{
    return nullptr;
}

Voltarium::UndoRedoManager* ConnectionHandler::GetUndoRedoManager() const
{
    return nullptr;
}

juce::LookAndFeel* ConnectionHandler::GetMenuLook() const
{
    return nullptr;
}

ModuleGUI* ConnectionHandler::FindVisiblePanelAt(juce::Point<int> /*position*/) const
{
    return nullptr;
}

void ConnectionHandler::ListenToJack(juce::Component* /*jack*/) {}

void ConnectionHandler::mouseMove(const juce::MouseEvent& /*e*/) {}

void ConnectionHandler::mouseEnter(const juce::MouseEvent& e)
{
    if (auto* jack = dynamic_cast<IOControl*>(e.eventComponent))
    {
        _hoveredJack = jack;
        RepaintRackSystem();
    }
}

void ConnectionHandler::mouseExit(const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr && e.eventComponent == dynamic_cast<juce::Component*>(_hoveredJack))
    {
        _hoveredJack = nullptr;
        RepaintRackSystem();
    }
}

} // namespace VoltariumGUI
