#pragma once

namespace orx
{
class UpdateGroup;
class UpdateGroupMember;
} // namespace orx

namespace VoltariumGUI
{

class Knob;

/** Keeps two knobs at one value: a change of either, by the mouse, by automation with notification or by a
    linked control, moves the other with notification. Both knobs repaint on every change of either.

    The link lasts until the linker or either knob is destroyed, in any order: a knob that dies leaves the
    linker's group, which then stops relaying, and the linker never touches a knob that has left. Message thread
    only. */
class KnobLinker
{
public:
    /** The second knob takes the first one's value. A null knob is reported and links nothing. */
    KnobLinker(Knob* first, Knob* second);
    /** Both knobs that are still alive leave the link, which then disappears. */
    ~KnobLinker();

    KnobLinker(const KnobLinker&) = delete;
    KnobLinker& operator=(const KnobLinker&) = delete;

    /** Whether both knobs are still linked. */
    bool IsLinked() const noexcept;
    /** The group that relays the changes, for others that want to follow them; null once both knobs left. */
    orx::UpdateGroup* GetGroup() const noexcept { return _group; }

private:
    Knob* _first = nullptr;
    Knob* _second = nullptr;
    // The knobs' group sides, taken while both are alive, so a destroyed knob is only ever compared, never cast.
    orx::UpdateGroupMember* _firstMember = nullptr;
    orx::UpdateGroupMember* _secondMember = nullptr;
    orx::UpdateGroup* _group = nullptr;
};

} // namespace VoltariumGUI
