#pragma once

namespace Voltarium
{
class UndoRedoManager;
}

namespace orx
{
class UpdateGroupMember;
}

namespace VoltariumGUI
{

/** The variable a click on a lamp or a text display writes, and the values it writes. Shared by the controls that
    double as click targets. */
struct ClickTarget
{
    float* target = nullptr; // not owned; null = clicks write nothing
    float onValue = 0.0f;
    float offValue = 0.0f;
    bool toggles = false; // a click on a target already at onValue writes offValue

    /** The value a click writes, given the target's value now. */
    float NextValue(float current) const noexcept { return current == onValue && toggles ? offValue : onValue; }

    /** Writes the next value as one undo step "Button Push" (when there is a manager) and tells the control's
        update groups a whole begin/change/end gesture, the control itself included so it repaints. Nothing
        without a target. */
    void Push(Voltarium::UndoRedoManager* undo, orx::UpdateGroupMember& control) const;
};

} // namespace VoltariumGUI
