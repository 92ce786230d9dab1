#pragma once

#include <functional>
#include <unordered_set>

// Many-to-many change notification between panel controls. A control that changes tells every group it belongs
// to; each group calls its own hooks and relays the change to its other members. Message thread only.
//
// Members and groups may join, leave or be destroyed while a notification is running: a notification walks a
// copy of the member (or group) set taken when it started, skips whoever has left since, and stops as soon as
// the notifying object itself is destroyed.

namespace orx
{

class UpdateGroup;

/** Anything that takes part in update groups. Each handler receives the member that caused the change. */
class UpdateGroupMember
{
public:
    UpdateGroupMember() = default;
    /** Leaves every group; a group flagged delete-when-empty disappears with its last member. */
    virtual ~UpdateGroupMember();

    UpdateGroupMember(const UpdateGroupMember&) = delete;
    UpdateGroupMember& operator=(const UpdateGroupMember&) = delete;

    virtual void ValueChanged(UpdateGroupMember* sender) = 0;
    virtual void BeginChange(UpdateGroupMember* sender) = 0;
    virtual void EndChange(UpdateGroupMember* sender) = 0;

    /** Tells every group of this member, with this member as sender. includeSender makes the groups call this
        member back as well. */
    void NotifyValueChanged(bool includeSender);
    void NotifyBeginChange(bool includeSender);
    void NotifyEndChange(bool includeSender);

    bool IsInGroup(const UpdateGroup* group) const { return _groups.contains(const_cast<UpdateGroup*>(group)); }
    std::size_t GetNumGroups() const noexcept { return _groups.size(); }

private:
    friend class UpdateGroup;

    // One running notification of this member; the destructor marks every open one so that they stop walking.
    struct NotificationFrame
    {
        bool destroyed = false;
        NotificationFrame* outer = nullptr;
    };

    using GroupCall = void (UpdateGroup::*)(UpdateGroupMember*, bool);
    void NotifyGroups(GroupCall call, bool includeSender);

    std::unordered_set<UpdateGroup*> _groups;
    bool _leaving = false;
    NotificationFrame* _activeFrame = nullptr;
};

/** A set of members (not owned) with three optional hooks. */
class UpdateGroup
{
public:
    using Callback = std::function<void(UpdateGroupMember*)>;

    /** notifyMembers false makes the group call only its hooks. */
    explicit UpdateGroup(bool notifyMembers);
    /** Detaches the members that are still in the group, so none of them keeps a pointer to it. */
    virtual ~UpdateGroup();

    UpdateGroup(const UpdateGroup&) = delete;
    UpdateGroup& operator=(const UpdateGroup&) = delete;

    /** Calls the hook, then (when relaying) the matching handler of every member; the sender only when
        includeSender is true. The order in which members are called is not defined. */
    virtual void NotifyValueChanged(UpdateGroupMember* sender, bool includeSender);
    virtual void NotifyBeginChange(UpdateGroupMember* sender, bool includeSender);
    virtual void NotifyEndChange(UpdateGroupMember* sender, bool includeSender);

    /** Enters group and member in each other's set; adding a pair twice changes nothing. */
    void AddMember(UpdateGroupMember* member);
    /** Takes the member out. A member that is not in the group changes nothing. When the group is left empty and
        flagged delete-when-empty, it deletes itself: the caller must not touch it afterwards. */
    void RemoveMember(UpdateGroupMember* member);
    /** Replaces the three hooks by copies; an empty function clears its hook. */
    void SetCallbacks(Callback valueChanged, Callback beginChange, Callback endChange);

    /** For groups made for one purpose: the group then lives exactly until its last member leaves. It must have
        been allocated with new. */
    void SetDeleteWhenEmpty(bool deleteWhenEmpty) noexcept { _deleteWhenEmpty = deleteWhenEmpty; }
    bool GetDeleteWhenEmpty() const noexcept { return _deleteWhenEmpty; }
    bool GetNotifyMembers() const noexcept { return _notifyMembers; }

    bool HasMember(const UpdateGroupMember* member) const
    {
        return _members.contains(const_cast<UpdateGroupMember*>(member));
    }
    std::size_t GetNumMembers() const noexcept { return _members.size(); }

private:
    struct NotificationFrame
    {
        bool destroyed = false;
        NotificationFrame* outer = nullptr;
    };

    using MemberCall = void (UpdateGroupMember::*)(UpdateGroupMember*);
    void Notify(const Callback& hook, MemberCall call, UpdateGroupMember* sender, bool includeSender);

    std::unordered_set<UpdateGroupMember*> _members;
    Callback _valueChanged;
    Callback _beginChange;
    Callback _endChange;
    bool _deleteWhenEmpty = false;
    bool _notifyMembers;
    NotificationFrame* _activeFrame = nullptr;
};

} // namespace orx
