#pragma once

#include "core/update_group.h"

namespace VoltariumGUI
{

/** A control that shows a module variable which automation, undo or a patch load may change behind its back.
    The panel pulls every such control on each tick of its control timer and after a patch load or an undo,
    and relays the control's begin, change and end notifications to the host through its automation group. */
class AutomatableControl : public orx::UpdateGroupMember
{
public:
    /** Takes the value of the variable; with `notify`, tells the control's listeners as a user change would. */
    virtual void UpdateFromAutomation(bool notify) = 0;
    /** The module variable the control writes and follows (not owned), or null. */
    virtual float* GetAutomatedValue() = 0;
};

} // namespace VoltariumGUI
