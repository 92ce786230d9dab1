#include "gui/rack/rack_system.h"

#include "core/connection.h"
#include "core/module_factory.h"
#include "core/synth_state.h"
#include "core/undo_command_scope.h"
#include "core/undo_redo_manager.h"
#include "core/voltarium_module.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <exception>
#include <vector>

// Removing and duplicating modules, and the bracket of one undoable user operation on modules. Message thread.

namespace VoltariumGUI
{

void RackSystem::RemoveModule(ModuleGUI* panel)
{
    HideModuleFromRackSystem(panel);
    if (panel == nullptr)
    {
        return;
    }
    if (Voltarium::Module* module = panel->GetModule(); module != nullptr && _synthState != nullptr)
    {
        _synthState->RemoveModule(module);
        if (_moduleRemovedListener)
        {
            _moduleRemovedListener(module);
        }
    }
    _connectionHandler.ReloadWiresFromPatch();
    delete panel;
    // After the panel, which held a reference of the module, so that the module can go at once.
    if (_synthState != nullptr)
    {
        _synthState->ReleaseUnusedModules();
    }
}

bool RackSystem::DuplicateModule(ModuleGUI* panel, bool withInputConnections)
{
    if (panel == nullptr)
    {
        kx4::os::LogText("RackSystem::DuplicateModule called with null pointer.\n");
        return false;
    }
    Voltarium::Module* source = panel->GetModule();
    if (source == nullptr)
    {
        kx4::os::LogText("RackSystem::DuplicateModule: module GUI doesn't have an underlying module.\n");
        return false;
    }
    if (_synthState == nullptr)
    {
        return false;
    }
    const std::string& typeName = source->GetTypeName();

    // Read before anything changes, so that a source the graph does not hold stops the copy with nothing done.
    std::vector<Voltarium::Connection> incoming;
    if (withInputConnections)
    {
        try
        {
            incoming = _synthState->GetIncomingConnections(source);
        }
        catch (const std::exception& error)
        {
            kx4::os::LogText("RackSystem::DuplicateModule: %s\n", error.what());
            return false;
        }
    }

    // A move still running ends first, so that its end closes its own undo bracket, never this one.
    if (_moduleMover.IsMoving())
    {
        const juce::Component::SafePointer<ModuleGUI> livePanel(panel);
        _moduleMover.EndMove(false);
        if (livePanel == nullptr)
        {
            return false;
        }
    }

    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    // Opened before the copy exists, so that the step's before-snapshot is the patch as the user saw it.
    Voltarium::UndoCommandScope command(_undoManager, "Duplicate " + factory.GetNiceNameForTypeName(typeName));

    Voltarium::Module* copy = factory.CreateModule(typeName, *_synthState);
    if (copy == nullptr)
    {
        kx4::os::LogText("RackSystem::DuplicateModule failed to create module of type %s.\n", typeName.c_str());
        command.Cancel();
        return false;
    }
    copy->LoadUserValues(source->GetUserValues());

    ModuleGUI* copyPanel = factory.CreateModuleGUI(typeName, this, copy);
    if (copyPanel == nullptr)
    {
        kx4::os::LogText("RackSystem::DuplicateModule failed to create module GUI for type %s.\n",
                               typeName.c_str());
        command.Cancel();
        DiscardCopy(copy, nullptr);
        return false;
    }

    Rack* row = FindRackHolding(panel);
    const int index = row != nullptr ? row->IndexOf(panel) : -1;
    const std::size_t position = index >= 0 ? static_cast<std::size_t>(index) + 1 : static_cast<std::size_t>(-1);
    const int rowIndex = IndexOfRack(row);

    if (!AddToRack(copyPanel, rowIndex, position, false))
    {
        command.Cancel();
        DiscardCopy(copy, copyPanel);
        return false;
    }

    // Only a placed copy gets cables: a copy that fails leaves none behind. Cables leaving the source stay.
    if (!incoming.empty())
    {
        for (const Voltarium::Connection& cable : incoming)
        {
            _synthState->Connect(cable.producer, cable.output, copy, cable.input, cable.modulationIndex);
        }
        _connectionHandler.ReloadWiresFromPatch();
    }
    // The graph and the panel hold the copy; the duplication keeps no reference of its own.
    copy->Release();
    return true;
}

void RackSystem::DiscardCopy(Voltarium::Module* module, ModuleGUI* panel)
{
    delete panel;
    _synthState->RemoveModule(module);
    module->Release();
    _synthState->ReleaseUnusedModules();
}

void RackSystem::UserModuleOperationBegin(const std::string& label)
{
    if (_moduleMover.IsMoving())
    {
        _moduleMover.EndMove(false);
    }
    if (_operationOpen)
    {
        kx4::os::LogText("RackSystem::UserModuleOperationBegin called two times without matching "
                               "RackSystem::UserModuleOperationEnd or RackSystem::UserModuleOperationCancel\n");
        UserModuleOperationCancel();
    }
    _operationOpen = true;
    if (_undoManager != nullptr)
    {
        _undoManager->BeginFullPatchCommand(label);
    }
}

void RackSystem::UserModuleOperationEnd()
{
    if (!_operationOpen)
    {
        kx4::os::LogText(
            "RackSystem::UserModuleOperationEnd called without matching RackSystem::UserModuleOperationBegin\n");
        return;
    }
    if (_undoManager != nullptr)
    {
        // An empty label keeps the one given to Begin.
        _undoManager->FinalizeFullPatchCommand({}, {});
    }
    _operationOpen = false;
}

void RackSystem::UserModuleOperationCancel()
{
    if (!_operationOpen)
    {
        kx4::os::LogText(
            "RackSystem::UserModuleOperationCancel called without matching RackSystem::UserModuleOperationBegin\n");
        return;
    }
    if (_undoManager != nullptr)
    {
        _undoManager->CancelFullPatchCommand();
    }
    _operationOpen = false;
}

} // namespace VoltariumGUI
