// Presses in the panel's top strip: the panel menu, and moving the panel with one undo step.

#include "gui/panel/module_gui.h"

#include "gui/services/module_service_provider.h"

namespace VoltariumGUI
{

void ModuleGUI::mouseDown(const juce::MouseEvent& e)
{
    juce::Component::unfocusAllComponents();
    // Compared unsigned, so a press above the panel's top edge counts as below the strip.
    const int y = e.getEventRelativeTo(this).getPosition().y;
    if (static_cast<unsigned>(y) > static_cast<unsigned>(GetHandleHeight()))
    {
        return;
    }
    if (e.mods.isPopupMenu())
    {
        ShowContextMenu(e.getScreenX(), e.getScreenY());
        return;
    }
    if (_movable && _provider != nullptr && _provider->GetModuleMover() != nullptr)
    {
        StartMove();
    }
}

void ModuleGUI::StartMove()
{
    // Moving needs the rack's module mover, which is still to come.
}

} // namespace VoltariumGUI
