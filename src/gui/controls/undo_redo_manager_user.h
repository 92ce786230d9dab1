#pragma once

namespace Voltarium
{
class UndoRedoManager;
}

namespace VoltariumGUI
{

/** A control whose user actions become undo commands. The control factory gives it the panel's undo manager
    (not owned); without one the control changes values without recording anything. */
class UndoRedoManagerUser
{
public:
    void SetUndoRedoManager(Voltarium::UndoRedoManager* manager) noexcept { _undoRedoManager = manager; }
    Voltarium::UndoRedoManager* GetUndoRedoManager() const noexcept { return _undoRedoManager; }

protected:
    UndoRedoManagerUser() = default;
    ~UndoRedoManagerUser() = default;

private:
    Voltarium::UndoRedoManager* _undoRedoManager = nullptr;
};

} // namespace VoltariumGUI
