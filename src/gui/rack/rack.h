#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <vector>

namespace VoltariumGUI
{

class ModuleGUI;
class RackSystem;

/** One row of a rack system: a strip of module panels laid side by side, left to right.

    The row owns its panels and deletes them with itself. It draws nothing: the rack system paints the rails and
    the panel images of all rows in one pass. A click on an empty place of a full-height row is reported to the
    rack system's rack-clicked listener.

    The rack system places, hides and moves panels; the row only keeps their order and lays them out. */
class Rack : public juce::Component
{
public:
    Rack(RackSystem* owner, int width, int height);
    /** Deletes the panels, last first, then the component. */
    ~Rack() override;

    Rack(const Rack&) = delete;
    Rack& operator=(const Rack&) = delete;

    RackSystem* GetOwner() const noexcept { return _owner; }

    /** The row's panels in order, left to right. */
    std::vector<ModuleGUI*>& GetPanels() noexcept { return _panels; }
    const std::vector<ModuleGUI*>& GetPanels() const noexcept { return _panels; }

    /** True for the short 1U row, whose panels can be neither moved, removed nor duplicated. */
    bool IsOneU() const noexcept;

    /** Position of the panel in the row, or -1 (also for null). */
    int IndexOf(const ModuleGUI* panel) const noexcept;

    /** The first panel, in row order, whose rectangle holds the point (row coordinates; the left and top edges
        are inside, the right and bottom ones outside); null when none does. */
    ModuleGUI* GetModuleAt(int x, int y) const;

    /** The row's width minus the right edge of its last panel; the whole width for an empty row. */
    int GetFreeWidth() const;
    /** Whether a panel of this size fits behind the last panel. */
    bool HasRoomFor(int width, int height) const;

    /** Puts the panels side by side again from the left, each keeping its own y; a panel that is not yet a child
        of the row becomes a visible one. */
    void LayOutPanels();

    void mouseUp(const juce::MouseEvent& event) override;
    /** Nothing: the rack system paints the rows. */
    void paint(juce::Graphics&) override {}

private:
    std::vector<ModuleGUI*> _panels;
    RackSystem* _owner;
};

} // namespace VoltariumGUI
