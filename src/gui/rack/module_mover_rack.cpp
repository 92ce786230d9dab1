#include "gui/rack/module_mover.h"

// The mover's work on its rack system: measuring rows, drawing the picture, creating the zones and placing the
// dropped panel. Answered without a rack system until it exists.

namespace VoltariumGUI
{

void ModuleMover::StartMoving(const std::vector<ModuleGUI*>& panels, bool removeIfNotDropped, EndCallback onEnd)
{
    EndMove(false);
    _panelsToRemove = panels;
    _removeIfNotDropped = removeIfNotDropped;
    _onEnd = std::move(onEnd);
}

void ModuleMover::Drop(std::size_t /*rackIndex*/, std::size_t /*position*/)
{
    EndMove(true);
}

void ModuleMover::RemovePanelsNotDropped() {}

juce::Component* ModuleMover::GetRackComponent() const
{
    return nullptr;
}

} // namespace VoltariumGUI
