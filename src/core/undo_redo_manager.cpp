/*
 * Keeps the history as two vectors whose last element is the next command to perform. Undo and
 * Redo both go through Transfer, which moves a command across, tells the listener and then
 * performs it. Recording is a bracket around one pending before-snapshot: beginning sets it,
 * finalizing pairs it with a fresh snapshot and pushes the command, cancelling drops it. Pushing
 * also empties the redo stack, because its commands no longer follow from the patch just recorded.
 */
#include "core/undo_redo_manager.h"

#include <cstdio>
#include <utility>

#include "core/undo_command.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

const char* const kUnknownCommandLabel = "Unknown Command";

std::vector<std::string> LabelsBottomFirst(const std::vector<std::unique_ptr<UndoRedoManager::Command>>& stack)
{
    std::vector<std::string> labels;
    labels.reserve(stack.size());
    for (const auto& command : stack)
    {
        labels.push_back(command->GetLabel());
    }
    return labels;
}

} // namespace

UndoRedoManager::UndoRedoManager() = default;

UndoRedoManager::~UndoRedoManager()
{
    _stackListener = nullptr;
    DestroyTopFirst(_undoStack);
    DestroyTopFirst(_redoStack);
}

void UndoRedoManager::DestroyTopFirst(Stack& stack)
{
    // Popped one at a time, because a vector does not promise the order in which clear or its
    // destructor destroys the elements.
    while (!stack.empty())
    {
        stack.pop_back();
    }
}

void UndoRedoManager::TellListener()
{
    // Calling an empty std::function would throw, so having no listener is tested for here.
    if (_stackListener)
    {
        // A copy: the listener may replace itself while it runs.
        const StackListener listener = _stackListener;
        listener();
    }
}

std::string UndoRedoManager::Undo()
{
    if (_undoStack.empty())
    {
        kx4::os::LogText("UndoRedoManager::Undo: called with empty undo stack\n");
        return {};
    }
    return Transfer(_undoStack, _redoStack, &Command::Undo);
}

std::string UndoRedoManager::Redo()
{
    if (_redoStack.empty())
    {
        kx4::os::LogText("UndoRedoManager::Redo: called with empty redo stack\n");
        return {};
    }
    return Transfer(_redoStack, _undoStack, &Command::Redo);
}

std::string UndoRedoManager::Transfer(Stack& from, Stack& to, void (Command::*perform)())
{
    // Read before the push, while from.empty() below is read after the pop. With one undo and no
    // redo command both ends change and the listener is still told once; going from 3 and 1 to 2
    // and 2 tells nobody.
    const bool toWasEmpty = to.empty();
    // Pushed before popping: if growing the vector throws, the command still belongs to its old
    // stack. The pop then removes only an empty pointer.
    to.push_back(std::move(from.back()));
    from.pop_back();
    Command* const command = to.back().get();
    // Copied now, because the listener may destroy the command before the context is returned.
    std::string context = command->GetContext();
    if (from.empty() || toWasEmpty)
    {
        TellListener();
    }
    // The listener may have emptied the history; a command it destroyed is not performed.
    if (!to.empty() && to.back().get() == command)
    {
        (command->*perform)();
    }
    return context;
}

bool UndoRedoManager::UndoNeedsToStopAudio() const
{
    // The emptiness test must come first, as back() on an empty vector is undefined.
    return !_undoStack.empty() && _undoStack.back()->NeedsToStopAudio();
}

bool UndoRedoManager::RedoNeedsToStopAudio() const
{
    return !_redoStack.empty() && _redoStack.back()->NeedsToStopAudio();
}

std::vector<std::string> UndoRedoManager::GetUndoItemList() const
{
    return LabelsBottomFirst(_undoStack);
}

std::vector<std::string> UndoRedoManager::GetRedoItemList() const
{
    return LabelsBottomFirst(_redoStack);
}

void UndoRedoManager::ClearUndoStack()
{
    if (_undoStack.empty() && _redoStack.empty())
    {
        return;
    }
    DestroyTopFirst(_undoStack);
    DestroyTopFirst(_redoStack);
    TellListener();
}

void UndoRedoManager::BeginFullPatchCommand(const std::string& label)
{
    // Only a whole-patch command holds an after-snapshot; under any other kind the cast gives null
    // and a new snapshot is taken. After a command from A to B, the next one starts from B itself.
    const auto* top = _undoStack.empty() ? nullptr : dynamic_cast<const CommandFullPatch*>(_undoStack.back().get());
    // The patch is taken to be unchanged since the top command was recorded, so its after-snapshot serves.
    _pendingBefore = top != nullptr ? top->GetAfter() : GetFullPatch();
    _pendingLabel = label;
}

void UndoRedoManager::FinalizeFullPatchCommand(const std::string& label, const std::string& context)
{
    // An empty snapshot is what marks the bracket as closed, so a beginning that found no patch
    // also ends up here.
    if (!_pendingBefore)
    {
        kx4::os::LogText(
            "UndoRedoManager::FinalizeFullPatchCommand: called without matching BeginFullPatchCommand\n");
        return;
    }
    // Beginning with "" and finalizing with "Move" records "Move"; beginning with "Move" and
    // finalizing with "" does too. The chosen label stays pending for a further finalize.
    if (!label.empty())
    {
        _pendingLabel = label;
    }
    if (_pendingLabel.empty())
    {
        _pendingLabel = kUnknownCommandLabel;
    }
    PushCommand(std::make_unique<CommandFullPatch>(_pendingLabel, context, _pendingBefore, GetFullPatch(), this));
}

void UndoRedoManager::CancelFullPatchCommand()
{
    _pendingLabel.clear();
    _pendingBefore.reset();
}

void UndoRedoManager::PushCommand(std::unique_ptr<Command> command)
{
    if (!command)
    {
        ORX_LOG("called with null command");
        return;
    }
    // Both flags are read before their stack changes, since afterwards the old state is lost.
    const bool redoHeldCommands = !_redoStack.empty();
    DestroyTopFirst(_redoStack);
    const bool undoWasEmpty = _undoStack.empty();
    _undoStack.push_back(std::move(command));
    // With 100 commands held, the push makes 101 and the erase brings it back to 100, so trimming
    // never empties the stack.
    if (_undoStack.size() > kMaxCommands)
    {
        _undoStack.erase(_undoStack.begin());
    }
    if (redoHeldCommands || undoWasEmpty)
    {
        TellListener();
    }
}

void UndoRedoManager::SetStackListener(StackListener listener)
{
    _stackListener = std::move(listener);
}

UndoRedoManager::Snapshot UndoRedoManager::GetFullPatch()
{
    // With this default the bracket has no snapshot to open on, unless the top command supplies
    // one.
    return {};
}

void UndoRedoManager::SetFullPatch(Snapshot) {}

} // namespace Voltarium
