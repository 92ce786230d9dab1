#include "gui/knob/knob_linker.h"

#include "core/update_group.h"
#include "gui/knob/knob.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace VoltariumGUI
{

namespace
{

// The linker's group deletes itself with its last member, which may be long before the linker dies (both knobs
// destroyed first); it then clears the linker's pointer to it.
class LinkGroup : public orx::UpdateGroup
{
public:
    explicit LinkGroup(orx::UpdateGroup** owner) : orx::UpdateGroup(true), _owner(owner) {}
    ~LinkGroup() override
    {
        if (_owner != nullptr)
            *_owner = nullptr;
    }

private:
    orx::UpdateGroup** _owner;
};

} // namespace

KnobLinker::KnobLinker(Knob* first, Knob* second) : _first(first), _second(second)
{
    if (first == nullptr || second == nullptr)
    {
        kx4::os::LogText("KnobLinker::KnobLinker: missing argument\n");
        return;
    }
    _firstMember = first;
    _secondMember = second;
    auto* group = new LinkGroup(&_group);
    group->SetDeleteWhenEmpty(true);
    _group = group;
    group->AddMember(first);
    group->AddMember(second);
    second->SetValue(first->GetValue(), true);
    group->SetCallbacks(
        [this](orx::UpdateGroupMember* sender) {
            // Either knob may have been destroyed and left the group; only a member is still alive.
            if (_group == nullptr)
                return;
            const bool fromFirst = sender == _firstMember;
            if (!fromFirst && sender != _secondMember)
                return;
            Knob* changed = fromFirst ? _first : _second;
            Knob* other = fromFirst ? _second : _first;
            if (_group->HasMember(fromFirst ? _secondMember : _firstMember))
                other->SetValue(changed->GetValue(), true);
        },
        {}, {});
}

KnobLinker::~KnobLinker()
{
    // Removing the last member deletes the group and clears _group, so look it up afresh each time.
    if (_group != nullptr && _group->HasMember(_firstMember))
        _group->RemoveMember(_firstMember);
    if (_group != nullptr && _group->HasMember(_secondMember))
        _group->RemoveMember(_secondMember);
}

bool KnobLinker::IsLinked() const noexcept
{
    return _group != nullptr && _group->HasMember(_firstMember) && _group->HasMember(_secondMember);
}

} // namespace VoltariumGUI
