/*
 * Carries a panel move from the start of the drag to its landing. StartMoving closes the previous
 * move, renders the picture, darkens the old place, lays zones over the rows by their free room
 * and only then starts the drag. Drop takes the panel out, puts it back at the corrected place and
 * hands over to EndMove. The panel list and its guards are filled at the start and emptied by
 * EndMove, so whatever reads them has to run before it.
 */
#include "gui/rack/module_mover.h"

#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"
#include "platform/os/os_log.h"

#include <cstdio>

// The mover's work on its rack system: measuring the rows, rendering the picture, creating the zones and placing
// a dropped panel. Everything is in the rack system component's coordinates.

namespace VoltariumGUI
{

namespace
{

constexpr int kPanelGap = 2;
constexpr int kZoneOverlap = 4;
constexpr float kPictureOpacity = 0.75f;

// Serves both as the width a move needs and as the room it frees, so the two cancel out for a
// panel returning to its own row.
int RoomTakenBy(const ModuleGUI& panel)
{
    return panel.getWidth() + kPanelGap;
}

} // namespace

void ModuleMover::StartMoving(const std::vector<ModuleGUI*>& panels, bool removeIfNotDropped, EndCallback onEnd)
{
    // Comes before the new state is stored, since EndMove clears the lists, the flag and the
    // callback.
    EndMove(false);
    _panelsToRemove = panels;
    // One guard per entry, null entries included: LivePanels pairs the two lists by index.
    for (ModuleGUI* panel : panels)
        _panelGuards.emplace_back(panel);
    _removeIfNotDropped = removeIfNotDropped;
    _onEnd = std::move(onEnd);

    int neededWidth = 0;
    for (const ModuleGUI* panel : panels)
        if (panel != nullptr)
            neededWidth += RoomTakenBy(*panel);

    // The panels, flag and callback are already stored here, so an EndMove after a refused start
    // still acts on them.
    if (panels.size() != 1 || panels.front() == nullptr || _rackSystem == nullptr)
    {
        kx4::os::LogText("ModuleMover::StartMoving: Only supports moving one module for now...\n");
        return;
    }
    ModuleGUI& panel = *panels.front();
    const juce::Image picture = RenderPicture(panel);

    _moving = true;
    // Set before CreateZones, because ComputeFreeRoom reads it to credit the moved panel's own
    // row.
    _movedPanels = panels;
    for (ModuleGUI* moved : _movedPanels)
    {
        auto overlay = std::make_unique<MovedModuleOverlay>();
        overlay->setBounds(_rackSystem->getLocalArea(moved, moved->getLocalBounds()));
        AddMoveComponent(std::move(overlay));
    }
    CreateZones(neededWidth);
    ShowPicture(picture);

    // Repeats drag events every 100 ms while the button is held, even when the pointer rests.
    juce::Desktop::getInstance().beginDragAutoRepeat(100);
    // The framework's own drag picture is an invisible pixel: the mover's window shows the panel.
    const juce::Image pixel(juce::Image::ARGB, 1, 1, true);
    _rackSystem->startDragging(kDragDescription, &panel, juce::ScaledImage(pixel), false, nullptr);
}

std::vector<int> ModuleMover::ComputeFreeRoom() const
{
    std::vector<int> freeRoom;
    for (std::size_t index = 0; index < _rackSystem->GetNumRacks(); ++index)
    {
        const Rack* row = _rackSystem->GetRack(index);
        const auto& rowPanels = row->GetPanels();
        // An empty row has no last panel to measure from, so its whole width is free.
        if (rowPanels.empty())
        {
            freeRoom.push_back(row->getWidth());
            continue;
        }
        int leftBehind = 0;
        for (const ModuleGUI* moved : _movedPanels)
            if (row->IndexOf(moved) >= 0)
                leftBehind += RoomTakenBy(*moved);
        // In a row 1000 wide whose last panel ends at 700, moving out a panel 100 wide leaves 1000
        // - (700 - 102) = 402.
        freeRoom.push_back(row->getWidth() - (rowPanels.back()->getRight() - leftBehind));
    }
    return freeRoom;
}

// Draws at double size and keeps two thirds of that, which ShowPicture halves again: a 300 by 380
// panel gives a 400 by 506 image, shown at 200 by 253.
juce::Image ModuleMover::RenderPicture(ModuleGUI& panel) const
{
    // Rack panels leave their image to the rack system; the picture needs the panel to paint it itself.
    const bool paintedOwnImage = panel.PaintsOwnImage();
    panel.SetPaintsOwnImage(true);
    juce::Image full(juce::Image::ARGB, panel.getWidth() * 2, panel.getHeight() * 2, true);
    {
        juce::Graphics g(full);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        panel.paintEntireComponent(g, false);
    }
    panel.SetPaintsOwnImage(paintedOwnImage);

    juce::Image picture = full.rescaled(juce::jmax(1, 2 * full.getWidth() / 3), juce::jmax(1, 2 * full.getHeight() / 3),
                                        juce::Graphics::mediumResamplingQuality);
    picture.multiplyAllAlphas(kPictureOpacity);
    return picture;
}

void ModuleMover::CreateZones(int neededWidth)
{
    const std::vector<int> freeRoom = ComputeFreeRoom();
    for (std::size_t index = 0; index < _rackSystem->GetNumRacks(); ++index)
    {
        const Rack* row = _rackSystem->GetRack(index);
        const juce::Rectangle<int> rowBounds = row->getBounds();
        if (row->IsOneU() || freeRoom[index] < neededWidth)
        {
            auto scroller = std::make_unique<FullRackAutoScrollHandler>(*this);
            scroller->setBounds(rowBounds);
            AddMoveComponent(std::move(scroller));
            continue;
        }
        int zoneEnd = 0;
        const auto& rowPanels = row->GetPanels();
        for (std::size_t position = 0; position < rowPanels.size(); ++position)
        {
            const ModuleGUI& panel = *rowPanels[position];
            auto zone = std::make_unique<DropTarget>(*this, index, position);
            // A panel at x 102, 100 wide, gets a zone from 98 to 202, so the gap before it also
            // belongs to it.
            zone->setBounds(panel.getX() - kZoneOverlap, rowBounds.getY() + panel.getY(),
                            panel.getWidth() + kZoneOverlap, panel.getHeight());
            zoneEnd = zone->getRight();
            AddMoveComponent(std::move(zone));
        }
        // Takes the rest of the row: with zoneEnd 202 in a row 1000 wide it runs from 198 to 1000.
        // In an empty row zoneEnd is 0 and this single zone covers everything.
        auto last = std::make_unique<DropTarget>(*this, index, rowPanels.size());
        last->setBounds(zoneEnd - kZoneOverlap, rowBounds.getY(), rowBounds.getWidth() - zoneEnd + kZoneOverlap,
                        rowBounds.getHeight());
        AddMoveComponent(std::move(last));
    }
}

void ModuleMover::Drop(std::size_t rackIndex, std::size_t position)
{
    if (Rack* row = _rackSystem != nullptr ? _rackSystem->GetRack(rackIndex) : nullptr)
    {
        // Panels taken out before the place close the gap, so the place moves left by as many.
        // Only a move that started has panels to place.
        const std::vector<ModuleGUI*> moved = _moving ? LivePanels() : std::vector<ModuleGUI*>{};
        // In a row A B C D, dropping A before C gives position 2 and one panel taken out ahead of
        // it, so A lands at 1, between B and C. The count cannot exceed position, so the
        // subtraction does not wrap.
        std::size_t before = 0;
        for (const ModuleGUI* panel : moved)
            if (const int at = row->IndexOf(panel); at >= 0 && static_cast<std::size_t>(at) < position)
                ++before;
        for (ModuleGUI* panel : moved)
            _rackSystem->HideModuleFromRackSystem(panel);
        for (ModuleGUI* panel : moved)
            _rackSystem->MoveModuleToRack(panel, row, position - before);
    }
    else
    {
        kx4::os::LogText("ModuleMover::Drop: rack index doesn't exist: %d\n", static_cast<int>(rackIndex));
    }
    // Follows the placing, because the end callback may compare the panel's new index with its old
    // one.
    EndMove(true);
}

void ModuleMover::RemovePanelsNotDropped()
{
    if (_rackSystem == nullptr)
        return;
    // Walks a copy, so removals cannot disturb the loop; a panel that is not removable stays in
    // its row.
    for (ModuleGUI* panel : LivePanels())
        if (panel->IsRemovable())
            _rackSystem->RemoveModule(panel);
}

std::vector<ModuleGUI*> ModuleMover::LivePanels() const
{
    std::vector<ModuleGUI*> live;
    // A guard turns null once its panel is deleted, so the stale raw pointer is compared but never
    // followed.
    for (std::size_t index = 0; index < _panelsToRemove.size(); ++index)
        if (_panelsToRemove[index] != nullptr && _panelGuards[index] != nullptr)
            live.push_back(_panelsToRemove[index]);
    return live;
}

juce::Component* ModuleMover::GetRackComponent() const
{
    // The conversion to the base class needs the full RackSystem type, which the mover's header
    // only declares.
    return _rackSystem;
}

} // namespace VoltariumGUI
