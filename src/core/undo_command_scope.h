#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "core/undo_redo_manager.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

/** Brackets one scope as a whole-patch command: opens it with an empty label and records it with this label when
    the scope ends. A null manager makes the scope do nothing. */
class ScopedFullPatchCommand
{
public:
    ScopedFullPatchCommand(UndoRedoManager* manager, std::string label) : _manager(manager), _label(std::move(label))
    {
        if (_manager != nullptr)
        {
            _manager->BeginFullPatchCommand({});
        }
    }

    /** Records the command. An error from the stack listener cannot leave a destructor: it is reported. */
    ~ScopedFullPatchCommand()
    {
        if (_manager == nullptr)
        {
            return;
        }
        try
        {
            _manager->FinalizeFullPatchCommand(_label, {});
        }
        catch (const std::exception& error)
        {
            kx4::os::LogText("ScopedFullPatchCommand: %s\n", error.what());
        }
    }

    ScopedFullPatchCommand(const ScopedFullPatchCommand&) = delete;
    ScopedFullPatchCommand& operator=(const ScopedFullPatchCommand&) = delete;

    /** Abandons the action: the bracket closes and nothing is recorded. */
    void Cancel()
    {
        if (_manager != nullptr)
        {
            _manager->CancelFullPatchCommand();
            _manager = nullptr;
        }
    }

private:
    UndoRedoManager* _manager;
    std::string _label;
};

/** The name the rack's operations use for the same bracket. */
using UndoCommandScope = ScopedFullPatchCommand;

} // namespace Voltarium
