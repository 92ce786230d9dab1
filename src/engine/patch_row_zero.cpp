// The repair of row 0 after a patch is read: whatever the patch held there, the row ends with the system modules
// of the build in their fixed places, and the input module of the other build is taken out.

#include <array>
#include <map>
#include <string>

#include "core/module.h"
#include "engine/document.h"
#include "engine/row_zero_types.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"

namespace Voltarium
{

void Document::RepairRowZero()
{
    if (_rackSystem->GetNumRacks() == 0 || !_rackSystem->IsOneURack(0))
        return;

    std::map<std::string, VoltariumGUI::ModuleGUI*> first;
    for (VoltariumGUI::ModuleGUI* panel : _rackSystem->GetModulesInRack(0))
    {
        if (panel != nullptr && panel->GetModule() != nullptr)
            first.emplace(panel->GetModule()->GetTypeName(), panel);
    }

    if (const auto found = first.find(OtherBuildInputType()); found != first.end())
        _rackSystem->RemoveModule(found->second);
    const std::array<const char*, 4> places = RowZeroSystemTypes();
    for (std::size_t position = 0; position < places.size(); ++position)
    {
        const auto found = first.find(places[position]);
        if (found != first.end())
            _rackSystem->MoveModuleToRack(found->second, _rackSystem->GetRack(0), position);
        else
            CreateModuleInRack(places[position], 0, static_cast<std::int64_t>(position));
    }
}

} // namespace Voltarium
