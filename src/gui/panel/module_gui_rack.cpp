// The panel's place in its rack row, and the neighbours that linked controls reach.

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

Rack* ModuleGUI::GetRack() const
{
    // The rack rows are still to come: until then no panel is in a row.
    return nullptr;
}

int ModuleGUI::GetIndexInRack() const
{
    return IndexIn(GetRack());
}

int ModuleGUI::IndexIn(const Rack* /*row*/) const
{
    return -1;
}

std::vector<MMPCControl*> ModuleGUI::CollectLinkedControls(MMPCControl* /*control*/)
{
    return {};
}

} // namespace VoltariumGUI
