#include "gui/indicators/click_target.h"
#include "core/shared_value.h"

#include "core/undo_command_scope.h"
#include "core/update_group.h"

namespace VoltariumGUI
{

void ClickTarget::Push(Voltarium::UndoRedoManager* undo, orx::UpdateGroupMember& control) const
{
    if (target == nullptr)
        return;
    Voltarium::ScopedFullPatchCommand command(undo, "Button Push");
    Voltarium::StoreShared(*target, NextValue(Voltarium::LoadShared(*target)));
    // A complete gesture, so an automated variable reports begin, change and end to the host.
    control.NotifyBeginChange(false);
    control.NotifyValueChanged(true);
    control.NotifyEndChange(false);
}

} // namespace VoltariumGUI
