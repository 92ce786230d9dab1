#include "gui/rack/rack_system.h"

#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_geometry.h"
#include "platform/os/os_log.h"

#include <cstdio>

// Placing, hiding and moving panels. Placing may run on the thread that builds the document, while the rack
// system is not on screen: everything here is then an off-screen component change, and the cable handler's mouse
// listener is added through the provider's deferred registration.

namespace VoltariumGUI
{

bool RackSystem::AddToRack(ModuleGUI* panel, int row, std::size_t position, bool grow)
{
    if (panel == nullptr)
    {
        kx4::os::LogText("RackSystem::AddToRack called with null pointer.\n");
        return false;
    }
    if (row == kAutomaticRow)
    {
        row = panel->getHeight() <= RackGeometry::kOneURowHeight ? 0 : 1;
    }
    if (row != kStagingRow && (row < 0 || static_cast<std::size_t>(row) >= _rows.size()))
    {
        kx4::os::LogText("Bad rack index in call to RackSystem::AddToRack: %d\n", row);
        return false;
    }
    // Refused before anything changes, a widening of the rows included.
    if (panel->GetProvider() != this)
    {
        kx4::os::LogText("Module was created for a different rack system.\n");
        return false;
    }

    Rack* target = row == kStagingRow ? _stagingRow.get() : FindRoom(*panel, static_cast<std::size_t>(row), grow);
    if (target == nullptr)
    {
        return false;
    }
    if (target->IsOneU())
    {
        panel->SetRemovable(false);
        panel->SetMovable(false);
    }

    InsertIntoRow(*target, *panel, position);
    AddMouseListenerSafely(panel, &_connectionHandler, false);

    // The rack system paints the panel's image from now on.
    panel->SetPaintsOwnImage(false);
    _layoutChanged = true;
    repaint(panel->getBounds() + target->getPosition());

    _connectionHandler.ReloadWiresFromPatch();
    return true;
}

Rack* RackSystem::FindRoom(const ModuleGUI& panel, std::size_t requestedIndex, bool grow)
{
    Rack& requested = *_rows[requestedIndex];
    if (requested.HasRoomFor(panel.getWidth(), panel.getHeight()))
    {
        return &requested;
    }
    if (grow && panel.getHeight() <= requested.getHeight())
    {
        // Widened by the whole missing amount, gap included, so that a row with no room left at all (free width
        // 0 or 1) does not leave the new panel overhanging the right edge.
        SetWidth(requested.getWidth() + panel.getWidth() + RackGeometry::kPanelGap - requested.GetFreeWidth());
        return &requested;
    }
    for (const auto& candidate : _rows)
    {
        if (candidate->HasRoomFor(panel.getWidth(), panel.getHeight()))
        {
            return candidate.get();
        }
    }
    return nullptr;
}

void RackSystem::InsertIntoRow(Rack& row, ModuleGUI& panel, std::size_t position)
{
    std::vector<ModuleGUI*>& panels = row.GetPanels();
    int x = RackGeometry::kPanelGap;
    if (position < panels.size())
    {
        x = panels[position]->getX();
        for (std::size_t index = position; index < panels.size(); ++index)
        {
            ModuleGUI* behind = panels[index];
            behind->setTopLeftPosition(behind->getX() + panel.getWidth() + RackGeometry::kPanelGap,
                                       RackGeometry::kPanelTop);
        }
        panels.insert(panels.begin() + static_cast<std::ptrdiff_t>(position), &panel);
    }
    else
    {
        if (!panels.empty())
        {
            x = panels.back()->getRight() + RackGeometry::kPanelGap;
        }
        panels.push_back(&panel);
    }
    panel.setTopLeftPosition(x, RackGeometry::kPanelTop);
    row.addAndMakeVisible(panel);
}

void RackSystem::HideModuleFromRackSystem(ModuleGUI* panel)
{
    if (panel == nullptr)
    {
        kx4::os::LogText("RackSystem::HideModuleFromRackSystem called with NULL moduleGUI\n");
        return;
    }
    // The panel is taken out of the rack system it was built for, which need not be this one.
    auto* owner = dynamic_cast<RackSystem*>(panel->GetProvider());
    Rack* row = owner != nullptr ? owner->FindRackHolding(panel) : nullptr;
    if (row == nullptr)
    {
        return;
    }
    std::vector<ModuleGUI*>& panels = row->GetPanels();
    row->removeChildComponent(panel);
    panels.erase(panels.begin() + row->IndexOf(panel));
    row->LayOutPanels();

    owner->_layoutChanged = true;
    owner->repaint();
}

void RackSystem::MoveModuleToRack(ModuleGUI* panel, Rack* row, std::size_t position)
{
    if (panel == nullptr || row == nullptr)
    {
        kx4::os::LogText("RackSystem::MoveModuleToRack called with NULL moduleGUI or rack\n");
        return;
    }
    HideModuleFromRackSystem(panel);

    std::vector<ModuleGUI*>& panels = row->GetPanels();
    if (position < panels.size())
    {
        panels.insert(panels.begin() + static_cast<std::ptrdiff_t>(position), panel);
    }
    else
    {
        panels.push_back(panel);
    }
    row->LayOutPanels();

    _layoutChanged = true;
    repaint();
}

} // namespace VoltariumGUI
