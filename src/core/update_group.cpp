#include "core/update_group.h"

#include <utility>
#include <vector>

namespace orx
{

namespace
{

// Keeps a notification frame on its owner's chain for one scope. When the owner is destroyed during the scope
// the frame is marked and left alone, because the owner's chain pointer no longer exists.
template <typename Frame>
class FrameScope
{
public:
    explicit FrameScope(Frame*& chain) : _chain(chain)
    {
        _frame.outer = _chain;
        _chain = &_frame;
    }
    ~FrameScope()
    {
        if (!_frame.destroyed)
        {
            _chain = _frame.outer;
        }
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    bool OwnerDestroyed() const noexcept { return _frame.destroyed; }

private:
    Frame*& _chain;
    Frame _frame;
};

template <typename Frame>
void MarkFramesDestroyed(Frame* frame) noexcept
{
    for (; frame != nullptr; frame = frame->outer)
    {
        frame->destroyed = true;
    }
}

} // namespace

// ---- UpdateGroupMember ---------------------------------------------------------------------------------------

UpdateGroupMember::~UpdateGroupMember()
{
    MarkFramesDestroyed(_activeFrame);
    // RemoveMember leaves our own set alone while we are leaving, so walking it here is safe even when a group
    // deletes itself.
    _leaving = true;
    for (UpdateGroup* group : _groups)
    {
        group->RemoveMember(this);
    }
    _groups.clear();
}

void UpdateGroupMember::NotifyValueChanged(bool includeSender)
{
    NotifyGroups(&UpdateGroup::NotifyValueChanged, includeSender);
}

void UpdateGroupMember::NotifyBeginChange(bool includeSender)
{
    NotifyGroups(&UpdateGroup::NotifyBeginChange, includeSender);
}

void UpdateGroupMember::NotifyEndChange(bool includeSender)
{
    NotifyGroups(&UpdateGroup::NotifyEndChange, includeSender);
}

void UpdateGroupMember::NotifyGroups(GroupCall call, bool includeSender)
{
    const std::vector<UpdateGroup*> groups(_groups.begin(), _groups.end());
    FrameScope<NotificationFrame> scope(_activeFrame);
    for (UpdateGroup* group : groups)
    {
        if (scope.OwnerDestroyed())
        {
            return;
        }
        // A group that was left or destroyed meanwhile is no longer in our set.
        if (_groups.contains(group))
        {
            (group->*call)(this, includeSender);
        }
    }
}

// ---- UpdateGroup ---------------------------------------------------------------------------------------------

UpdateGroup::UpdateGroup(bool notifyMembers) : _notifyMembers(notifyMembers) {}

UpdateGroup::~UpdateGroup()
{
    MarkFramesDestroyed(_activeFrame);
    for (UpdateGroupMember* member : _members)
    {
        if (!member->_leaving)
        {
            member->_groups.erase(this);
        }
    }
}

void UpdateGroup::NotifyValueChanged(UpdateGroupMember* sender, bool includeSender)
{
    Notify(_valueChanged, &UpdateGroupMember::ValueChanged, sender, includeSender);
}

void UpdateGroup::NotifyBeginChange(UpdateGroupMember* sender, bool includeSender)
{
    Notify(_beginChange, &UpdateGroupMember::BeginChange, sender, includeSender);
}

void UpdateGroup::NotifyEndChange(UpdateGroupMember* sender, bool includeSender)
{
    Notify(_endChange, &UpdateGroupMember::EndChange, sender, includeSender);
}

void UpdateGroup::Notify(const Callback& hook, MemberCall call, UpdateGroupMember* sender, bool includeSender)
{
    FrameScope<NotificationFrame> scope(_activeFrame);
    const bool senderWasMember = _members.contains(sender);
    if (hook)
    {
        // A copy, because the hook may replace the hooks or destroy the group while it runs.
        const Callback running = hook;
        running(sender);
        if (scope.OwnerDestroyed())
        {
            return;
        }
    }
    if (!_notifyMembers)
    {
        return;
    }
    const std::vector<UpdateGroupMember*> members(_members.begin(), _members.end());
    // A sender that leaves the group (or is destroyed) during the walk ends it: its change no longer concerns the
    // group, and the members would receive a pointer that may dangle.
    for (UpdateGroupMember* member : members)
    {
        if (scope.OwnerDestroyed() || (senderWasMember && !_members.contains(sender)))
        {
            return;
        }
        // Members that left or were destroyed meanwhile are no longer in the set.
        if ((includeSender || member != sender) && _members.contains(member))
        {
            (member->*call)(sender);
        }
    }
}

void UpdateGroup::AddMember(UpdateGroupMember* member)
{
    if (member == nullptr)
    {
        return;
    }
    _members.insert(member);
    member->_groups.insert(this);
}

void UpdateGroup::RemoveMember(UpdateGroupMember* member)
{
    if (_members.erase(member) == 0)
    {
        return;
    }
    if (!member->_leaving)
    {
        member->_groups.erase(this);
    }
    if (_members.empty() && _deleteWhenEmpty)
    {
        delete this;
    }
}

void UpdateGroup::SetCallbacks(Callback valueChanged, Callback beginChange, Callback endChange)
{
    _valueChanged = std::move(valueChanged);
    _beginChange = std::move(beginChange);
    _endChange = std::move(endChange);
}

} // namespace orx
