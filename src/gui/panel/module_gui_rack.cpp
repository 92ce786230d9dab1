// The panel's place in its rack row, and the neighbours that linked controls reach.

#include "gui/panel/module_gui.h"

#include "core/voltarium_module.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"

namespace VoltariumGUI
{

Rack* ModuleGUI::GetRack() const
{
    const auto* rackSystem = dynamic_cast<const RackSystem*>(_provider);
    return rackSystem != nullptr ? rackSystem->FindRackHolding(this) : nullptr;
}

int ModuleGUI::GetIndexInRack() const
{
    return IndexIn(GetRack());
}

int ModuleGUI::IndexIn(const Rack* row) const
{
    return row != nullptr ? row->IndexOf(this) : -1;
}

std::vector<MMPCControl*> ModuleGUI::CollectLinkedControls(MMPCControl* control)
{
    const Rack* row = GetRack();
    const int index = IndexIn(row);
    if (row == nullptr || index < 0 || _module == nullptr)
    {
        return {};
    }
    const auto id = _idsOfLinkedControls.find(control);
    if (id == _idsOfLinkedControls.end())
    {
        return {};
    }

    const std::vector<ModuleGUI*>& panels = row->GetPanels();
    std::vector<MMPCControl*> linked;
    // Each walk ends at the first panel of another type; a neighbour of this type without the control is passed.
    const auto visit = [&](std::size_t at) {
        const ModuleGUI* neighbour = panels[at];
        if (neighbour == nullptr || neighbour->_module == nullptr ||
            neighbour->_module->GetTypeName() != _module->GetTypeName())
        {
            return false;
        }
        if (MMPCControl* same = neighbour->FindLinkedControl(id->second))
        {
            linked.push_back(same);
        }
        return true;
    };
    for (std::size_t at = static_cast<std::size_t>(index); at > 0; --at)
    {
        if (!visit(at - 1))
        {
            break;
        }
    }
    for (std::size_t at = static_cast<std::size_t>(index) + 1; at < panels.size(); ++at)
    {
        if (!visit(at))
        {
            break;
        }
    }
    return linked;
}

} // namespace VoltariumGUI
