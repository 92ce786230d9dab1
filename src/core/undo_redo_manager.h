#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/llon/llon.h"

// The undo and redo history of one engine instance.
//
// Every undoable user action is recorded as a whole-patch command: a snapshot of the patch taken before the
// action and one taken after it. Undo and redo hand one of the two back to the engine, which makes it its running
// patch. The manager knows nothing of patches: taking and applying a snapshot are the two virtual operations
// GetFullPatch and SetFullPatch, which the engine object overrides (it is an UndoRedoManager).
//
// User-interface thread only, one call at a time; the manager has no lock.

namespace Voltarium
{

class UndoRedoManager
{
public:
    /** A whole patch; never changed once taken, so neighbouring commands may share one. */
    using Snapshot = orx::SharedLlon;
    /** Told when either stack changes between empty and not empty. */
    using StackListener = std::function<void()>;

    class Command;          // undo_command.h
    class CommandFullPatch; // undo_command.h

    /** The history keeps at most this many commands; recording one more drops the oldest. */
    static constexpr std::size_t kMaxCommands = 100;

    UndoRedoManager();
    /** Removes the listener first (nobody is told while tearing down), then destroys the undo commands and the
        redo commands, each stack top first. */
    virtual ~UndoRedoManager();

    UndoRedoManager(const UndoRedoManager&) = delete;
    UndoRedoManager& operator=(const UndoRedoManager&) = delete;

    /** Moves the top undo command to the redo stack, tells the listener when a stack became empty or non-empty,
        then undoes the command. Answers the command's context; an empty stack prints a message and answers "". */
    std::string Undo();
    /** The mirror of Undo. */
    std::string Redo();

    /** Whether performing the next undo (redo) replaces the whole running patch; false on an empty stack. */
    bool UndoNeedsToStopAudio() const;
    bool RedoNeedsToStopAudio() const;

    bool HasUndoItems() const noexcept { return !_undoStack.empty(); }
    bool HasRedoItems() const noexcept { return !_redoStack.empty(); }

    /** Labels, bottom of the stack first: the last one is what Undo (Redo) performs next. */
    std::vector<std::string> GetUndoItemList() const;
    std::vector<std::string> GetRedoItemList() const;

    /** Destroys both histories and tells the listener; does nothing when both are empty. An open bracket stays
        open. */
    void ClearUndoStack();

    /** Opens (or re-opens) a bracket: keeps the label and the patch as it is now. When the top undo command is a
        whole-patch command its after-snapshot is reused instead of taking a new one. Without a patch the bracket
        stays closed. */
    void BeginFullPatchCommand(const std::string& label);
    /** Records the open bracket as one command with a snapshot taken now. A non-empty label replaces the one given
        at the beginning; an empty result becomes "Unknown Command". The bracket stays open on the same
        before-snapshot. Without an open bracket it prints a message and records nothing. */
    void FinalizeFullPatchCommand(const std::string& label, const std::string& context);
    /** Closes the bracket without recording anything. */
    void CancelFullPatchCommand();

    /** Records a command: the redo history is dropped, and past kMaxCommands the oldest command goes. A null
        command prints a message and changes nothing. */
    void PushCommand(std::unique_ptr<Command> command);

    /** An empty function removes the listener. Errors the listener raises reach the caller of the operation that
        told it; the stacks then stay as they were at the call. */
    void SetStackListener(StackListener listener);

protected:
    /** The running patch as a snapshot; empty when there is none. The default has none. */
    virtual Snapshot GetFullPatch();
    /** Makes the snapshot the running patch. The default does nothing. */
    virtual void SetFullPatch(Snapshot patch);

private:
    using Stack = std::vector<std::unique_ptr<Command>>;

    static void DestroyTopFirst(Stack& stack);
    /** Moves the newest command of `from` onto `to`, tells the listener when either stack turns empty or stops
        being empty, and then runs `perform` on the command unless the listener destroyed it. Returns the command's
        context. */
    std::string Transfer(Stack& from, Stack& to, void (Command::*perform)());
    void TellListener();

    Stack _undoStack;
    Stack _redoStack;
    Snapshot _pendingBefore;
    std::string _pendingLabel;
    StackListener _stackListener;
};

} // namespace Voltarium
