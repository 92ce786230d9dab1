#include "gui/cables/connection_handler.h"

#include "core/voltarium_module.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "platform/os/os_log.h"

#include <cstdio>

// One step along a jack's multi-channel chain, for the bundles of parallel cables a Shift-pull makes: within the
// panel along its module's multi-channel list, or across to the same port of the neighbouring panel of the same
// module type.

namespace VoltariumGUI
{
namespace
{

/** The panel holding the control; reported (with the operation's name) and null when there is none. */
ModuleGUI* PanelOf(ConnectionHandler::IOControl* io, const char* operation)
{
    auto* component = dynamic_cast<juce::Component*>(io);
    if (component == nullptr)
    {
        kx4::os::LogText(
            "Error in ConnectionHandler::IOControl::%s called on an object that isn't a juce::Component.\n", operation);
        return nullptr;
    }
    if (auto* panel = component->findParentComponentOfClass<ModuleGUI>())
        return panel;
    kx4::os::LogText(
        "Error in ConnectionHandler::IOControl::%s called on a control without a ModuleGUI parent.\n", operation);
    return nullptr;
}

/** The same port on the panel `offset` places along the row, when that panel shows a module of the same type. */
ConnectionHandler::IOControl* InNeighbour(ConnectionHandler::IOControl* io, const char* operation, int offset)
{
    ModuleGUI* panel = PanelOf(io, operation);
    if (panel == nullptr)
        return nullptr;
    const Rack* row = panel->GetRack();
    const int index = panel->GetIndexInRack();
    if (row == nullptr || index < 0)
        return nullptr;
    const auto& panels = row->GetPanels();
    const int neighbourIndex = index + offset;
    if (neighbourIndex < 0 || static_cast<std::size_t>(neighbourIndex) >= panels.size())
        return nullptr;
    const ModuleGUI* neighbour = panels[static_cast<std::size_t>(neighbourIndex)];
    if (neighbour == nullptr || panel->GetModule() == nullptr || neighbour->GetModule() == nullptr ||
        panel->GetModule()->GetTypeName() != neighbour->GetModule()->GetTypeName())
        return nullptr;
    return neighbour->FindIOControl(io->GetMultiChannelName());
}

} // namespace

ConnectionHandler::IOControl* ConnectionHandler::IOControl::GetMultiChannelNextInModule()
{
    const ModuleGUI* panel = PanelOf(this, "GetMultiChannelNextInModule");
    return panel != nullptr ? panel->GetMultiChannelNext(this) : nullptr;
}

ConnectionHandler::IOControl* ConnectionHandler::IOControl::GetMultiChannelNextInNeighbor()
{
    return InNeighbour(this, "GetMultiChannelNextInNeighbor", 1);
}

ConnectionHandler::IOControl* ConnectionHandler::IOControl::GetMultiChannelPreviousInModule()
{
    const ModuleGUI* panel = PanelOf(this, "GetMultiChannelPreviousInModule");
    return panel != nullptr ? panel->GetMultiChannelPrevious(this) : nullptr;
}

ConnectionHandler::IOControl* ConnectionHandler::IOControl::GetMultiChannelPreviousInNeighbors()
{
    return InNeighbour(this, "GetMultiChannelPreviousInNeighbors", -1);
}

bool ConnectionHandler::IOControl::IsInMultiChannelList()
{
    const Voltarium::Module* module = _isProducer ? _outputModule : _isConsumer ? _inputModule : _module;
    if (module == nullptr)
        return false;
    const std::string name = GetMultiChannelName();
    return module->GetNextChannelLinks().contains(name) || module->GetPreviousChannelLinks().contains(name);
}

} // namespace VoltariumGUI
