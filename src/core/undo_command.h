#pragma once

#include <string>
#include <utility>

#include "core/undo_redo_manager.h"

// The entries of the undo history.

namespace Voltarium
{

/** One undoable action. The manager's stacks own their commands. */
class UndoRedoManager::Command
{
public:
    Command(std::string label, std::string context, bool needsToStopAudio)
        : _label(std::move(label)), _context(std::move(context)), _needsToStopAudio(needsToStopAudio)
    {}
    virtual ~Command() = default;

    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual void Undo() = 0;
    virtual void Redo() = 0;

    /** What the history lists show. */
    const std::string& GetLabel() const noexcept { return _label; }
    /** Text given when the command was recorded; the manager's Undo and Redo answer it. */
    const std::string& GetContext() const noexcept { return _context; }
    /** Performing the command replaces the whole running patch. */
    bool NeedsToStopAudio() const noexcept { return _needsToStopAudio; }

private:
    std::string _label;
    std::string _context;
    bool _needsToStopAudio;
};

/** The patch before and after an action; undo and redo hand one of them to the manager that recorded it. */
class UndoRedoManager::CommandFullPatch : public UndoRedoManager::Command
{
public:
    CommandFullPatch(std::string label, std::string context, Snapshot before, Snapshot after, UndoRedoManager* manager)
        : Command(std::move(label), std::move(context), true), _before(std::move(before)), _after(std::move(after)),
          _manager(manager)
    {}

    void Undo() override { Apply(_before); }
    void Redo() override { Apply(_after); }

    const Snapshot& GetBefore() const noexcept { return _before; }
    const Snapshot& GetAfter() const noexcept { return _after; }

private:
    void Apply(const Snapshot& patch)
    {
        if (_manager != nullptr)
        {
            _manager->SetFullPatch(patch);
        }
    }

    Snapshot _before;
    Snapshot _after;
    UndoRedoManager* _manager; // not owned; outlives its history
};

} // namespace Voltarium
