/*
 * Exercises how a member's notification travels through the groups it belongs to, and what happens
 * when members, groups or hooks change on the way. Probes stand in for controls and append the
 * calls they get to a shared log, so a test reads the path of a notification from the log's text.
 * The sender walks its groups; a group runs its hook first and then, if built to relay, calls its
 * members, the sender itself only on request. Some tests destroy probes or groups in the middle of
 * such a walk and then check member counts, the log and a destruction flag.
 */
#include "core/update_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using orx::UpdateGroup;
using orx::UpdateGroupMember;

using Log = std::vector<std::string>;

// A control stand-in that logs "<receiver> <kind> <sender>" and can run an action when it is called.
class Probe : public UpdateGroupMember
{
public:
    // The log is kept by reference, so it must outlive the probe. The tests declare it first for
    // that reason.
    Probe(std::string name, Log& log) : name(std::move(name)), _log(log) {}

    void ValueChanged(UpdateGroupMember* sender) override { Record("value", sender); }
    void BeginChange(UpdateGroupMember* sender) override { Record("begin", sender); }
    void EndChange(UpdateGroupMember* sender) override { Record("end", sender); }

    std::string name;
    std::function<void()> onCall;

private:
    void Record(const char* kind, UpdateGroupMember* sender)
    {
        // The cast holds only because every sender in these tests is a Probe. The entry is written
        // before the action runs, since the name may be gone afterwards.
        _log.push_back(name + " " + kind + " " + static_cast<Probe*>(sender)->name);
        if (onCall)
        {
            // The action may delete this probe: take it out first.
            auto action = std::move(onCall);
            // Nothing of this probe may be touched after this call. The closure itself lives in
            // the local variable, so it survives the probe's deletion.
            action();
        }
    }

    Log& _log;
};

// A group that reports its own destruction.
class WatchedGroup : public UpdateGroup
{
public:
    WatchedGroup(bool notifyMembers, bool& destroyed) : UpdateGroup(notifyMembers), _destroyed(destroyed) {}
    // Writes through a reference, so the flag can still be read once the group's memory is gone.
    // The flag must outlive the group.
    ~WatchedGroup() override { _destroyed = true; }

private:
    bool& _destroyed;
};

// Takes a copy, so the caller's log keeps its order. Used where the order in which members are
// reached is not part of the expectation.
Log Sorted(Log log)
{
    std::sort(log.begin(), log.end());
    return log;
}

struct NotifyCase
{
    const char* kind;
    // The argument tells whether the sender is called back too: false skips it, true includes it.
    void (UpdateGroupMember::*notify)(bool);
};

const NotifyCase kNotifyCases[] = {
    {"value", &UpdateGroupMember::NotifyValueChanged},
    {"begin", &UpdateGroupMember::NotifyBeginChange},
    {"end", &UpdateGroupMember::NotifyEndChange},
};

} // namespace

TEST(UpdateGroup, MemberInTwoGroupsReachesEveryOtherMemberOncePerGroup)
{
    for (const NotifyCase& c : kNotifyCases)
    {
        SCOPED_TRACE(c.kind);
        Log log;
        Probe a("a", log), b("b", log), c2("c", log);
        UpdateGroup first(true), second(true);
        first.AddMember(&a);
        first.AddMember(&b);
        first.AddMember(&a); // twice changes nothing
        second.AddMember(&a);
        second.AddMember(&c2);
        second.AddMember(&b);

        (a.*c.notify)(false);
        const std::string k = c.kind;
        // b shares both groups with a and hears it twice; c is only in the second group and hears
        // it once. That makes 2 + 1 = 3 entries.
        EXPECT_EQ(Sorted(log), Sorted({"b " + k + " a", "b " + k + " a", "c " + k + " a"}));

        log.clear();
        (a.*c.notify)(true);
        // With the sender included, a also hears itself once per group: 2 for a, 2 for b and 1 for
        // c.
        EXPECT_EQ(Sorted(log),
                  Sorted({"a " + k + " a", "a " + k + " a", "b " + k + " a", "b " + k + " a", "c " + k + " a"}));
    }
}

TEST(UpdateGroup, HooksRunFirstAndSilentGroupCallsNoMember)
{
    Log log;
    Probe a("a", log), b("b", log);
    // The group is built anew in each round. Its destruction at the end of the round takes a and b
    // out of it, so the silent group does not linger in the relaying round.
    for (bool relay : {false, true})
    {
        log.clear();
        UpdateGroup group(relay);
        group.AddMember(&a);
        group.AddMember(&b);
        // Builds one hook per kind. The inner lambda copies the kind pointer because it outlives
        // this call, while the log is shared by reference.
        auto hook = [&log](const char* kind) {
            return [&log, kind](UpdateGroupMember* sender) {
                log.push_back(std::string("hook ") + kind + " " + static_cast<Probe*>(sender)->name);
            };
        };
        group.SetCallbacks(hook("value"), hook("begin"), hook("end"));
        a.NotifyBeginChange(false);
        a.NotifyValueChanged(false);
        a.NotifyEndChange(false);
        if (relay)
        {
            // The log is compared unsorted here: b is the only receiver, so the order is fixed,
            // with the hook ahead of the member for each kind.
            EXPECT_EQ(log, (Log{"hook begin a", "b begin a", "hook value a", "b value a", "hook end a", "b end a"}));
        }
        else
        {
            EXPECT_EQ(log, (Log{"hook begin a", "hook value a", "hook end a"}));
        }

        // Empty functions clear the hooks.
        log.clear();
        group.SetCallbacks({}, {}, {});
        a.NotifyValueChanged(false);
        EXPECT_EQ(log, relay ? Log{"b value a"} : Log{});
    }
}

TEST(UpdateGroup, DeleteWhenEmptyGroupDiesWithItsLastMemberOnly)
{
    Log log;
    bool flaggedGone = false, plainGone = false;
    // On the heap and without a matching delete, because the group deletes itself when its last
    // member leaves. The plain group stays on the stack and must never do that.
    auto* flagged = new WatchedGroup(true, flaggedGone);
    flagged->SetDeleteWhenEmpty(true);
    WatchedGroup plain(true, plainGone);

    auto a = std::make_unique<Probe>("a", log);
    auto b = std::make_unique<Probe>("b", log);
    Probe outsider("x", log);
    for (UpdateGroup* g : {static_cast<UpdateGroup*>(flagged), static_cast<UpdateGroup*>(&plain)})
    {
        g->AddMember(a.get());
        g->AddMember(b.get());
    }

    flagged->RemoveMember(&outsider); // not a member: nothing happens
    // Destroying a member takes it out of both groups, leaving b as the one member of each.
    a.reset();
    EXPECT_FALSE(flaggedGone);
    EXPECT_EQ(flagged->GetNumMembers(), 1u);
    EXPECT_EQ(plain.GetNumMembers(), 1u);
    EXPECT_TRUE(plain.HasMember(b.get()));

    // The flagged pointer dangles from here on, so only the flag is read.
    b.reset();
    EXPECT_TRUE(flaggedGone);
    EXPECT_FALSE(plainGone);
    EXPECT_EQ(plain.GetNumMembers(), 0u);
}

TEST(UpdateGroup, RemovingANonMemberNeverDeletesAnEmptyGroup)
{
    Log log;
    bool gone = false;
    auto* group = new WatchedGroup(true, gone);
    group->SetDeleteWhenEmpty(true);
    Probe stranger("s", log);
    // The group is already empty and marked for deletion, but only the departure of a real member
    // may trigger it.
    group->RemoveMember(&stranger);
    EXPECT_FALSE(gone);

    // An explicit removal of the last member deletes it and unlinks the member.
    group->AddMember(&stranger);
    group->RemoveMember(&stranger);
    EXPECT_TRUE(gone);
    EXPECT_EQ(stranger.GetNumGroups(), 0u);
}

TEST(UpdateGroup, MembersLeavingOrJoiningDuringANotification)
{
    Log log;
    UpdateGroup group(true);
    Probe sender("s", log);
    auto victim = std::make_unique<Probe>("v", log);
    auto selfDestroyer = std::make_unique<Probe>("d", log);
    Probe killer("k", log);
    Probe joiner("j", log);
    for (Probe* p : {&sender, victim.get(), selfDestroyer.get(), &killer})
    {
        group.AddMember(p);
    }
    // Whichever of killer and victim is reached first, the victim must not be called after it is gone.
    killer.onCall = [&] {
        victim.reset();
        group.AddMember(&joiner);
    };
    // The probe destroys itself inside its own call, which works because Record() uses nothing of
    // it after the action.
    selfDestroyer->onCall = [&] { selfDestroyer.reset(); };

    sender.NotifyValueChanged(false);
    EXPECT_FALSE(victim);
    EXPECT_FALSE(selfDestroyer);
    EXPECT_EQ(std::count(log.begin(), log.end(), "k value s"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "d value s"), 1);
    EXPECT_LE(std::count(log.begin(), log.end(), "v value s"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "j value s"), 0); // joined after the walk began
    // Four members joined at first, two were destroyed and the joiner came in: 4 - 2 + 1 = 3.
    EXPECT_EQ(group.GetNumMembers(), 3u);

    log.clear();
    sender.NotifyValueChanged(false);
    // The joiner is reached this time, and the killer only logs, as its action was used up in the
    // first round.
    EXPECT_EQ(Sorted(log), Sorted({"k value s", "j value s"}));
}

TEST(UpdateGroup, GroupDeletingItselfMidNotificationStopsCleanly)
{
    Log log;
    bool gone = false;
    auto* group = new WatchedGroup(true, gone);
    group->SetDeleteWhenEmpty(true);
    // Does not delete itself when empty, so it can still be inspected after the members are gone.
    UpdateGroup other(true);

    auto a = std::make_unique<Probe>("a", log);
    auto b = std::make_unique<Probe>("b", log);
    auto c = std::make_unique<Probe>("c", log);
    for (Probe* p : {a.get(), b.get(), c.get()})
    {
        group->AddMember(p);
    }
    other.AddMember(a.get());
    other.AddMember(c.get());
    // The first receiver destroys every member, the sender included, so the group deletes itself while walking
    // its members and the sender's walk over its groups stops.
    auto clear = [&] {
        // The sender goes last. With its removal the group has lost b, c and a, and deletes itself
        // while its walk is still on the call stack.
        b.reset();
        c.reset();
        a.reset();
    };
    b->onCall = clear;
    c->onCall = clear;

    a->NotifyValueChanged(false);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
    EXPECT_FALSE(a);
    EXPECT_TRUE(gone);
    EXPECT_EQ(other.GetNumMembers(), 0u);
    // One entry, from whichever of b and c was reached first. The other is gone by then, and the
    // second group relays nothing.
    EXPECT_EQ(log.size(), 1u);
}

TEST(UpdateGroup, SenderDestroyedByAHookStopsItsOwnWalk)
{
    Log log;
    UpdateGroup first(true), second(true);
    auto sender = std::make_unique<Probe>("s", log);
    Probe other("o", log);
    for (UpdateGroup* g : {&first, &second})
    {
        g->AddMember(sender.get());
        g->AddMember(&other);
        // Both groups get the same hook, so the sender dies in whichever group is walked first.
        g->SetCallbacks([&](UpdateGroupMember*) { sender.reset(); }, {}, {});
    }
    // Asks for the sender to be called as well, which must not happen once the hook has destroyed
    // it.
    sender->NotifyValueChanged(true);
    EXPECT_FALSE(sender);
    // The sender left the first group inside its hook, so that group relays nothing (its members would get a
    // dangling sender), and the second group is never reached.
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(first.GetNumMembers(), 1u);
    EXPECT_EQ(second.GetNumMembers(), 1u);
}

TEST(UpdateGroup, DestroyedGroupNoLongerListedByItsMembers)
{
    Log log;
    Probe a("a", log), b("b", log);
    UpdateGroup survivor(true);
    survivor.AddMember(&a);
    survivor.AddMember(&b);
    {
        UpdateGroup shortLived(true);
        shortLived.AddMember(&a);
        shortLived.AddMember(&b);
        EXPECT_TRUE(a.IsInGroup(&shortLived));
    }
    EXPECT_EQ(a.GetNumGroups(), 1u);
    // Only the surviving group relays. A leftover link to the destroyed one would be followed
    // here.
    a.NotifyValueChanged(false);
    EXPECT_EQ(log, Log{"b value a"});
}

TEST(UpdateGroup, HookMayReplaceTheHooksWhileRunning)
{
    Log log;
    Probe a("a", log);
    // Relays nothing, so only the hooks are at work.
    UpdateGroup group(false);
    group.AddMember(&a);
    int firstCalls = 0, secondCalls = 0;
    group.SetCallbacks(
        [&](UpdateGroupMember*) {
            ++firstCalls;
            // Replaces the function that is running at this moment. The new hook must wait for the
            // next notification, hence one call each after two notifications.
            group.SetCallbacks([&](UpdateGroupMember*) { ++secondCalls; }, {}, {});
        },
        {}, {});
    a.NotifyValueChanged(false);
    a.NotifyValueChanged(false);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
}
