/*
 * Runs an undo/redo manager against a fake engine whose whole patch is one string. Begin holds a
 * before snapshot, finalise pairs it with an after snapshot and pushes a command, and undo or redo
 * hands one of the two back to the engine through SetFullPatch. The tests follow labels, contexts,
 * snapshot identity, listener calls and stderr reports through that cycle. Finalise needs an open
 * bracket, which stays open until it is cancelled. Plain commands that write to a log show the
 * order of calls and destruction.
 */
#include "core/undo_command.h"
#include "core/undo_command_scope.h"
#include "core/undo_redo_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Voltarium::ScopedFullPatchCommand;
using Voltarium::UndoRedoManager;
using Labels = std::vector<std::string>;
using Snapshot = UndoRedoManager::Snapshot;

// An engine whose patch is one string; every edit makes a new snapshot object.
class FakeEngine : public UndoRedoManager
{
public:
    // Begin needs a patch to snapshot; an engine without one cannot open a bracket.
    FakeEngine() { Edit("initial"); }

    // The old object is replaced, not changed, so snapshots held by the history keep their text.
    void Edit(const std::string& text) { current = std::make_shared<orx::Llon>(text); }
    std::string Patch() const { return current ? current->string : "<none>"; }

    // Null stands for an engine without a patch.
    Snapshot current;
    int snapshotsTaken = 0;
    std::vector<Snapshot> applied;

protected:
    // Hands out the shared object itself, not a copy, so tests can compare snapshots by pointer.
    // The counter shows when the manager reused one instead of asking.
    Snapshot GetFullPatch() override
    {
        ++snapshotsTaken;
        return current;
    }
    void SetFullPatch(Snapshot patch) override
    {
        // The log entry has to be copied before the move below leaves the parameter null.
        applied.push_back(patch);
        current = std::move(patch);
    }
};

// Records one action that turns the patch into text.
void Record(FakeEngine& engine, const std::string& label, const std::string& text, const std::string& context = "")
{
    // The edit sits between begin and finalise, so the before and after snapshots differ. Finalise
    // gets an empty label here, which leaves the one given to begin in force.
    engine.BeginFullPatchCommand(label);
    engine.Edit(text);
    engine.FinalizeFullPatchCommand("", context);
}

// Stderr captures cannot nest, so the action must not start one of its own.
std::string CapturedStderrOf(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// A plain command that reports what happens to it.
class LoggingCommand : public UndoRedoManager::Command
{
public:
    // The log is kept by reference and written to by the destructor, so it must outlive the
    // manager that owns the command.
    LoggingCommand(std::string label, std::vector<std::string>& log) : Command(label, "ctx " + label, false), _log(log)
    {}
    ~LoggingCommand() override { _log.push_back("destroy " + GetLabel()); }
    void Undo() override { _log.push_back("undo " + GetLabel()); }
    void Redo() override { _log.push_back("redo " + GetLabel()); }

private:
    std::vector<std::string>& _log;
};

} // namespace

TEST(UndoRedoManager, LabelComesFromFinalizeThenBeginElseUnknown)
{
    struct Case
    {
        const char* beginLabel;
        const char* finalizeLabel;
        const char* shown;
    };
    const Case cases[] = {
        {"Move Knob", "", "Move Knob"},
        {"", "", "Unknown Command"},
        {"Connect Wire", "Remove Osc", "Remove Osc"},
    };
    for (const Case& c : cases)
    {
        // A new engine for each case keeps the list to one label. Nothing is edited in between,
        // and the command is recorded all the same.
        FakeEngine engine;
        engine.BeginFullPatchCommand(c.beginLabel);
        engine.FinalizeFullPatchCommand(c.finalizeLabel, "");
        EXPECT_EQ(engine.GetUndoItemList(), Labels{c.shown}) << c.beginLabel << "/" << c.finalizeLabel;
    }
}

TEST(UndoRedoManager, UndoAndRedoWalkTheHistoryWithContextsAndSnapshots)
{
    FakeEngine engine;
    const Snapshot initial = engine.current;
    Record(engine, "Add Osc", "one", "ctx1");
    const Snapshot one = engine.current;
    Record(engine, "Connect Wire", "two", "ctx2");
    Record(engine, "Move Knob", "three", "ctx3");
    EXPECT_EQ(engine.GetUndoItemList(), (Labels{"Add Osc", "Connect Wire", "Move Knob"}));
    EXPECT_FALSE(engine.HasRedoItems());
    // Whole-patch commands ask for the audio to stop; an empty stack answers false.
    EXPECT_TRUE(engine.UndoNeedsToStopAudio());
    EXPECT_FALSE(engine.RedoNeedsToStopAudio());

    // Undo returns the context of the command it takes back, here "Move Knob", and restores the
    // patch from before it, "two".
    EXPECT_EQ(engine.Undo(), "ctx3");
    EXPECT_EQ(engine.Patch(), "two");
    EXPECT_EQ(engine.GetUndoItemList(), (Labels{"Add Osc", "Connect Wire"}));
    EXPECT_EQ(engine.GetRedoItemList(), Labels{"Move Knob"});
    EXPECT_TRUE(engine.RedoNeedsToStopAudio());

    EXPECT_EQ(engine.Undo(), "ctx2");
    EXPECT_EQ(engine.Undo(), "ctx1");
    EXPECT_EQ(engine.current, initial); // the very snapshot taken at the first begin
    EXPECT_FALSE(engine.HasUndoItems());
    EXPECT_FALSE(engine.UndoNeedsToStopAudio());
    // Both lists end with the command that is next in line, so "Add Osc" comes last here and is
    // redone first.
    EXPECT_EQ(engine.GetRedoItemList(), (Labels{"Move Knob", "Connect Wire", "Add Osc"}));

    EXPECT_EQ(engine.Redo(), "ctx1");
    EXPECT_EQ(engine.current, one);
    EXPECT_EQ(engine.Redo(), "ctx2");
    EXPECT_EQ(engine.Patch(), "two");

    // A new record drops what is left to redo.
    Record(engine, "Remove Osc", "four");
    // After two redos "Move Knob" was still waiting; recording "Remove Osc" took its place.
    EXPECT_EQ(engine.GetUndoItemList(), (Labels{"Add Osc", "Connect Wire", "Remove Osc"}));
    EXPECT_FALSE(engine.HasRedoItems());
}

TEST(UndoRedoManager, BeginAfterARecordReusesItsAfterSnapshot)
{
    FakeEngine engine;
    Record(engine, "A", "one");
    const int taken = engine.snapshotsTaken;
    const Snapshot afterA = engine.current;

    engine.BeginFullPatchCommand("B");
    // The top command already holds the patch as it was after "A", so begin takes that one. An
    // edit made outside a bracket after "A" would therefore be missing from the before snapshot of
    // "B".
    EXPECT_EQ(engine.snapshotsTaken, taken);
    engine.Edit("two");
    engine.FinalizeFullPatchCommand("", "");
    EXPECT_EQ(engine.snapshotsTaken, taken + 1);

    engine.Undo();
    ASSERT_EQ(engine.applied.size(), 1u);
    EXPECT_EQ(engine.applied.back(), afterA); // same object, not an equal copy
}

TEST(UndoRedoManager, BracketStaysOpenAfterFinalizeAndNestedBeginsReopenIt)
{
    FakeEngine engine;
    const Snapshot initial = engine.current;

    // A second begin replaces the first; every finalise records one command on the pending before.
    engine.BeginFullPatchCommand("Outer");
    engine.Edit("one");
    engine.BeginFullPatchCommand("Inner");
    engine.Edit("two");
    engine.FinalizeFullPatchCommand("", "");
    engine.FinalizeFullPatchCommand("", "");
    // Neither finalise gives a label, so both commands use the one from the latest begin. "Outer"
    // leaves no command behind.
    EXPECT_EQ(engine.GetUndoItemList(), (Labels{"Inner", "Inner"}));
    engine.Undo();
    // The first undo already restores "one" and the second applies the same snapshot again.
    engine.Undo();
    EXPECT_EQ(engine.Patch(), "one"); // both commands start where "Inner" began
    EXPECT_NE(engine.current, initial);

    // A scope inside an open bracket opens its own (empty label) and records its label.
    FakeEngine scoped;
    scoped.BeginFullPatchCommand("Move Knob");
    {
        // Opening the scope replaces the pending "Move Knob" label. Its destructor finalises as
        // "Remove Osc", and that label stays pending, so the outer finalise with an empty label
        // records it a second time.
        ScopedFullPatchCommand scope(&scoped, "Remove Osc");
        scoped.Edit("one");
    }
    scoped.FinalizeFullPatchCommand("", "");
    EXPECT_EQ(scoped.GetUndoItemList(), (Labels{"Remove Osc", "Remove Osc"}));

    // A cancelled scope records nothing and leaves the bracket closed; a null manager is harmless.
    {
        ScopedFullPatchCommand scope(&scoped, "Move Module");
        // After a cancel the destructor has no command to record.
        scope.Cancel();
    }
    {
        ScopedFullPatchCommand scope(nullptr, "Move Module");
    }
    EXPECT_EQ(scoped.GetUndoItemList().size(), 2u);
    const std::string err = CapturedStderrOf([&] { scoped.FinalizeFullPatchCommand("", ""); });
    EXPECT_EQ(err, "UndoRedoManager::FinalizeFullPatchCommand: called without matching BeginFullPatchCommand\n");
}

TEST(UndoRedoManager, MisuseReportsAndChangesNothing)
{
    const std::string noBegin =
        "UndoRedoManager::FinalizeFullPatchCommand: called without matching BeginFullPatchCommand\n";
    FakeEngine engine;
    int told = 0;
    // Counts calls so the end of the test can show that none of the refused operations told the
    // listener.
    engine.SetStackListener([&] { ++told; });

    EXPECT_EQ(CapturedStderrOf([&] { EXPECT_EQ(engine.Undo(), ""); }),
              "UndoRedoManager::Undo: called with empty undo stack\n");
    EXPECT_EQ(CapturedStderrOf([&] { EXPECT_EQ(engine.Redo(), ""); }),
              "UndoRedoManager::Redo: called with empty redo stack\n");
    EXPECT_EQ(CapturedStderrOf([&] { engine.FinalizeFullPatchCommand("Move Knob", ""); }), noBegin);

    engine.BeginFullPatchCommand("Move Knob");
    engine.CancelFullPatchCommand();
    EXPECT_EQ(CapturedStderrOf([&] { engine.FinalizeFullPatchCommand("", ""); }), noBegin);

    engine.current.reset(); // the engine has no patch
    // With no patch to snapshot, begin leaves the bracket closed, so the finalise below reports
    // the same error as one without a begin.
    engine.BeginFullPatchCommand("Move Knob");
    EXPECT_EQ(CapturedStderrOf([&] { engine.FinalizeFullPatchCommand("", ""); }), noBegin);

    EXPECT_EQ(CapturedStderrOf([&] { engine.PushCommand(nullptr); }),
              "UndoRedoManager::PushCommand: called with null command\n");

    EXPECT_FALSE(engine.HasUndoItems());
    EXPECT_TRUE(engine.applied.empty());
    EXPECT_EQ(told, 0);
}

TEST(UndoRedoManager, HistoryKeepsTheNewestHundred)
{
    FakeEngine engine;
    // One more than the limit, so exactly one command, "cmd 1", falls off the old end.
    for (int i = 1; i <= 101; ++i)
    {
        Record(engine, "cmd " + std::to_string(i), "p" + std::to_string(i));
    }
    const Labels labels = engine.GetUndoItemList();
    ASSERT_EQ(labels.size(), UndoRedoManager::kMaxCommands);
    EXPECT_EQ(labels.front(), "cmd 2");
    EXPECT_EQ(labels.back(), "cmd 101");
    while (engine.HasUndoItems())
    {
        engine.Undo();
    }
    // The oldest command left is "cmd 2", which started from "p1"; the initial patch can no longer
    // be reached by undo.
    EXPECT_EQ(engine.Patch(), "p1");
}

TEST(UndoRedoManager, ListenerHearsOnlyEmptyToNonEmptyChanges)
{
    FakeEngine engine;
    int told = 0;
    engine.SetStackListener([&] { ++told; });

    struct Step
    {
        const char* what;
        std::function<void()> action;
        // A running total, not the calls made by this step alone.
        int toldAfter;
    };
    // The steps share one engine, so their order matters. A call comes when either stack turns
    // empty or stops being empty, and once even if both do. With two undo items and no redo, the
    // first undo leaves one of each and tells once; the next leaves none and two, and tells again.
    const Step steps[] = {
        {"first record (undo was empty)", [&] { Record(engine, "A", "1"); }, 1},
        {"second record", [&] { Record(engine, "B", "2"); }, 1},
        {"first undo (redo was empty)", [&] { engine.Undo(); }, 2},
        {"undo that empties the undo stack", [&] { engine.Undo(); }, 3},
        {"redo while undo is empty", [&] { engine.Redo(); }, 4},
        {"redo that empties the redo stack", [&] { engine.Redo(); }, 5},
        {"undo again (redo was empty)", [&] { engine.Undo(); }, 6},
        {"record that discards redo", [&] { Record(engine, "C", "3"); }, 7},
        {"clear", [&] { engine.ClearUndoStack(); }, 8},
        {"clear when empty", [&] { engine.ClearUndoStack(); }, 8},
    };
    for (const Step& step : steps)
    {
        step.action();
        EXPECT_EQ(told, step.toldAfter) << step.what;
    }

    // An empty function removes the listener. Recording "D" fills an empty undo stack and would
    // otherwise have raised the count to 9.
    engine.SetStackListener({});
    Record(engine, "D", "4");
    EXPECT_EQ(told, 8);
}

TEST(UndoRedoManager, ListenerIsToldBeforeThePatchIsReplaced)
{
    FakeEngine engine;
    Record(engine, "A", "one");
    std::string patchWhenTold;
    // Reads the patch from inside the call, so it shows what a listener sees at that moment: the
    // stacks have moved on, but the engine still holds the old patch.
    engine.SetStackListener([&] { patchWhenTold = engine.Patch(); });
    engine.Undo();
    EXPECT_EQ(patchWhenTold, "one");
    EXPECT_EQ(engine.Patch(), "initial");
}

TEST(UndoRedoManager, FailingListenerLeavesTheStateReachedAtTheCall)
{
    FakeEngine engine;
    engine.SetStackListener([] { throw std::runtime_error("listener failed"); });

    // The command is pushed before the listener runs, so the exception reaches the caller without
    // undoing the record.
    EXPECT_THROW(Record(engine, "A", "one"), std::runtime_error);
    EXPECT_EQ(engine.GetUndoItemList(), Labels{"A"}); // already on the stack

    EXPECT_THROW(engine.Undo(), std::runtime_error);
    EXPECT_EQ(engine.GetRedoItemList(), Labels{"A"}); // moved, but not performed
    // The exception leaves Undo between moving the command and running it, so the redo stack and
    // the patch no longer match.
    EXPECT_TRUE(engine.applied.empty());
    EXPECT_EQ(engine.Patch(), "one");

    // A scope reports the error instead of letting it leave its destructor.
    engine.SetStackListener({});
    engine.ClearUndoStack();
    engine.SetStackListener([] { throw std::runtime_error("listener failed"); });
    // The scope must end inside the lambda so that its destructor reports while stderr is
    // captured. An exception leaving that destructor would end the program.
    const std::string err = CapturedStderrOf([&] { ScopedFullPatchCommand scope(&engine, "Move Knob"); });
    EXPECT_EQ(err, "ScopedFullPatchCommand: listener failed\n");
    EXPECT_EQ(engine.GetUndoItemList(), Labels{"Move Knob"});
}

TEST(UndoRedoManager, ListenerThatClearsTheHistoryDuringUndoIsSafe)
{
    FakeEngine engine;
    Record(engine, "A", "one", "ctx");
    // The undo itself triggers this call, so the command disappears from the history while Undo is
    // still working with it.
    engine.SetStackListener([&] { engine.ClearUndoStack(); });
    EXPECT_EQ(engine.Undo(), "ctx");
    EXPECT_FALSE(engine.HasUndoItems());
    EXPECT_FALSE(engine.HasRedoItems());
    // The context is still returned, but the cleared command is not carried out, so the engine
    // keeps its patch.
    EXPECT_TRUE(engine.applied.empty());
}

TEST(UndoRedoManager, PlainCommandsAndTeardownOrder)
{
    // Declared before the engine because the commands still write to it while the engine is being
    // destroyed.
    std::vector<std::string> log;
    {
        FakeEngine engine;
        engine.PushCommand(std::make_unique<LoggingCommand>("a", log));
        engine.PushCommand(std::make_unique<LoggingCommand>("b", log));
        EXPECT_FALSE(engine.UndoNeedsToStopAudio());

        // Begin over a command that is not a whole-patch one takes a fresh snapshot.
        const int taken = engine.snapshotsTaken;
        engine.BeginFullPatchCommand("x");
        // Closes the bracket without a record, so "x" stays out of the history and out of the log.
        engine.CancelFullPatchCommand();
        EXPECT_EQ(engine.snapshotsTaken, taken + 1);

        EXPECT_EQ(engine.Undo(), "ctx b");
        engine.PushCommand(std::make_unique<LoggingCommand>("c", log)); // drops b
        engine.PushCommand(std::make_unique<LoggingCommand>("d", log));
        engine.Undo();
        // Tearing down tells nobody and destroys the undo stack, then the redo stack, each top first.
        engine.SetStackListener([&log] { log.push_back("told"); });
        log.push_back("teardown");
    }
    // At teardown the undo stack holds a and c, and the redo stack holds d. Top first gives c,
    // then a, then d. The earlier "destroy b" comes from pushing c while b was waiting for redo.
    EXPECT_EQ(log, (Labels{"undo b", "destroy b", "undo d", "teardown", "destroy c", "destroy a", "destroy d"}));
}
