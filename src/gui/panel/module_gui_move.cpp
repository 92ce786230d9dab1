// Presses in the panel's top strip: the panel menu, and moving the panel with one undo step.

#include "gui/panel/module_gui.h"

#include "core/undo_redo_manager.h"
#include "gui/rack/module_mover.h"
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
    ModuleMover* mover = _provider->GetModuleMover();
    // A move still running (a new module being dragged in) ends first, so that its end closes its own undo
    // bracket, not the one this move opens.
    if (mover->IsMoving())
    {
        const juce::Component::SafePointer<ModuleGUI> self(this);
        mover->EndMove(false);
        if (self == nullptr)
        {
            return;
        }
    }

    Rack* row = GetRack();
    const int index = row != nullptr ? IndexIn(row) : -1;
    Voltarium::UndoRedoManager* undo = GetUndoRedoManager();
    if (undo != nullptr)
    {
        undo->BeginFullPatchCommand("Move " + GetDisplayName());
    }
    // The mover never calls back once its rack system (and so every row) is being destroyed; the panel itself may
    // have gone meanwhile.
    auto onEnd = [panel = juce::Component::SafePointer<ModuleGUI>(this), row, index, undo](bool dropped) {
        if (undo == nullptr)
        {
            return;
        }
        const bool moved = dropped && row != nullptr && panel != nullptr && panel->IndexIn(row) != index;
        if (moved)
        {
            // An empty label keeps the one given at the beginning.
            undo->FinalizeFullPatchCommand({}, {});
        }
        else
        {
            undo->CancelFullPatchCommand();
        }
    };
    mover->StartMoving({this}, false, std::move(onEnd));
}

} // namespace VoltariumGUI
