#include "engine/lua/create_new_module.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "core/module_factory.h"
#include "core/module_user_values.h"
#include "engine/document.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/module_mover.h"
#include "gui/rack/rack_system.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

constexpr const char* kUnknownError = "kUnknownError";

/** The row the document is asked for: its staging place while dragging, else the given row, or its own
    choice for anything below the staging place's index. */
std::int64_t RackIndexFor(std::int64_t rack, bool drag) noexcept
{
    if (drag)
        return Document::kStagingRack;
    return rack > Document::kStagingRack ? rack : Document::kAnyRack;
}

/** Result name and message of the document's result code; false only when there was no room. */
bool ReportResult(std::int32_t code, std::string& resultName, std::string& message)
{
    switch (code)
    {
    case kLoadGood:
        resultName = GetLoadResultName(code);
        message.clear();
        return true;
    case kLoadTooManyModulationValues:
    case kLoadUnknownValues:
    case kLoadStringsError:
    case kLoadDataError:
    case kLoadNewerVersion:
        resultName = GetLoadResultName(code);
        message = "Unexpected error in CreateNewModule.";
        return true;
    case kNoSpaceLeft:
        resultName = GetLoadResultName(code);
        message = "Sorry, there is not enough space remaining for this module.";
        return false;
    default:
        resultName = kUnknownError;
        message = "Unknown error in CreateNewModule.";
        return true;
    }
}

bool ReportFailure(const std::string& typeName, std::string& resultName, std::string& message)
{
    resultName = kUnknownError;
    message = "Could not create module of type " + typeName;
    return false;
}

/** Takes a module whose drag could not start out again: through the mover when it got as far as moving it
    (which also cancels the operation), else directly. */
void DiscardDraggedModule(Document& document, VoltariumGUI::ModuleMover* mover, Module* module)
{
    if (mover != nullptr && mover->IsMoving())
    {
        mover->EndMove(false);
        return;
    }
    // Removing the panel forgets the module's id as well.
    if (VoltariumGUI::ModuleGUI* panel = document.FindPanel(module))
        document.GetRackSystem().RemoveModule(panel);
    else
        document.ForgetIdForModule(module);
}

} // namespace

bool CreateNewModuleInDocument(Document& document, const std::string& typeName, std::int64_t rack, bool drag,
                               std::string& resultName, std::string& message)
{
    resultName = kUnknownError;
    message.clear();
    VoltariumGUI::RackSystem& rackSystem = document.GetRackSystem();
    VoltariumGUI::ModuleMover* mover = rackSystem.HasModuleMover() ? rackSystem.GetModuleMover() : nullptr;
    std::int32_t code = kLoadGood;
    Module* module = nullptr;
    try
    {
        // Opening the operation ends a new module still being dragged in first: its end closes its own
        // operation, not this one.
        const std::string label = "Add " + document.GetModuleFactory().GetNiceNameForTypeName(typeName);
        rackSystem.UserModuleOperationBegin(label);
        module = document.CreateModuleInRack(typeName, RackIndexFor(rack, drag), Document::kAppend, nullptr, &code);
        if (module == nullptr)
        {
            // No room: the document made nothing that stays.
            rackSystem.UserModuleOperationCancel();
            return ReportResult(code, resultName, message);
        }
        if (drag)
        {
            VoltariumGUI::ModuleGUI* panel = document.FindPanel(module);
            if (mover == nullptr || panel == nullptr)
            {
                kx4::os::LogText("CreateNewModuleInDocument error: could not get ModuleMover instance.\n");
                DiscardDraggedModule(document, nullptr, module);
                rackSystem.UserModuleOperationCancel();
                return ReportFailure(typeName, resultName, message);
            }
            // Not dropped, the mover removes the new module itself (and with it its id); the operation then
            // records nothing.
            mover->StartMoving(std::vector<VoltariumGUI::ModuleGUI*>{panel}, true, [&rackSystem](bool dropped) {
                if (dropped)
                    rackSystem.UserModuleOperationEnd();
                else
                    rackSystem.UserModuleOperationCancel();
            });
        }
        else
        {
            rackSystem.UserModuleOperationEnd();
            document.ScrollModuleIntoView(module);
        }
    }
    catch (const std::exception&)
    {
        if (drag && module != nullptr)
            DiscardDraggedModule(document, mover, module);
        if (rackSystem.IsUserModuleOperationOpen())
            rackSystem.UserModuleOperationCancel();
        return ReportFailure(typeName, resultName, message);
    }
    return ReportResult(code, resultName, message);
}

} // namespace Voltarium
