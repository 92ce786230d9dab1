/*
 * Keeps the ordered, owned list of panels in one row and derives everything else from it:
 * positions, free space and hit tests. Free space is read from the last panel's right edge, so
 * after the list changes LayOutPanels has to run before the room tests mean anything.
 */
#include "gui/rack/rack.h"

#include "gui/panel/module_gui.h"
#include "gui/rack/rack_geometry.h"
#include "gui/rack/rack_system.h"

#include <algorithm>

namespace VoltariumGUI
{

Rack::Rack(RackSystem* owner, int width, int height) : _owner(owner)
{
    setSize(width, height);
}

Rack::~Rack()
{
    // The list is emptied first, so that nothing a dying panel calls finds it here any more.
    std::vector<ModuleGUI*> panels;
    panels.swap(_panels);
    for (ModuleGUI* panel : panels)
    {
        delete panel;
    }
}

bool Rack::IsOneU() const noexcept
{
    // The height alone marks a 1U row, so resizing a row must keep its height.
    return getHeight() == RackGeometry::kOneURowHeight;
}

int Rack::IndexOf(const ModuleGUI* panel) const noexcept
{
    if (panel == nullptr)
    {
        return -1;
    }
    const auto found = std::find(_panels.begin(), _panels.end(), panel);
    return found == _panels.end() ? -1 : static_cast<int>(found - _panels.begin());
}

ModuleGUI* Rack::GetModuleAt(int x, int y) const
{
    for (ModuleGUI* panel : _panels)
    {
        if (panel != nullptr && panel->getBounds().contains(x, y))
        {
            return panel;
        }
    }
    return nullptr;
}

int Rack::GetFreeWidth() const
{
    if (_panels.empty())
    {
        return getWidth();
    }
    // Turns negative when the last panel reaches past the row's edge; AvailableWidth then yields
    // 0.
    return getWidth() - _panels.back()->getRight();
}

bool Rack::HasRoomFor(int width, int height) const
{
    // In a row 1000 wide whose last panel ends at 800, 200 are free and a panel up to 198 fits.
    return height <= getHeight() && width <= RackGeometry::AvailableWidth(GetFreeWidth());
}

void Rack::LayOutPanels()
{
    int x = RackGeometry::kPanelGap;
    for (ModuleGUI* panel : _panels)
    {
        // Panels 100 and 60 wide land at x = 2 and x = 104, and a third would start at 166.
        panel->setTopLeftPosition(x, panel->getY());
        x += panel->getWidth() + RackGeometry::kPanelGap;
        if (panel->getParentComponent() != this)
        {
            addAndMakeVisible(panel);
        }
    }
}

void Rack::mouseUp(const juce::MouseEvent& event)
{
    // Presses on panels and jacks reach the panels; only the row's own empty places end up here.
    if (IsOneU() || event.mouseWasDraggedSinceMouseDown() || _owner == nullptr)
    {
        return;
    }
    const int index = _owner->IndexOfRack(this);
    // The staging row has index -1, which the unsigned cast would turn into a huge row number.
    if (index >= 0)
    {
        _owner->NotifyRackClicked(static_cast<std::uint64_t>(index));
    }
}

} // namespace VoltariumGUI
