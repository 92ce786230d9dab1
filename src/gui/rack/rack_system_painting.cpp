#include "gui/rack/rack_system.h"

#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"

// The rack system draws the rack background and every panel image in one pass, at half scale: panel images are
// stored at twice the panel size, so under the 0.5 scale they are drawn pixel for pixel. Message thread only.

namespace VoltariumGUI
{
namespace
{

constexpr juce::uint32 kBackgroundColour = 0xff111111;
constexpr juce::uint32 kRailColour = 0xff1e1e1d;

// In doubled coordinates: the rails run 8 units in from the row's top and bottom edges, 4 units thick; the holes
// are 4 wide and 8 high, every 8 units.
constexpr int kRailInset = 8;
constexpr int kRailThickness = 4;
constexpr int kHoleWidth = 4;
constexpr int kHoleHeight = 8;
constexpr int kHolePitch = 8;

void PaintRails(juce::Graphics& g, const juce::Rectangle<int>& row)
{
    g.setColour(juce::Colour(kRailColour));
    g.fillRect(row.getX(), row.getY() + kRailInset, row.getWidth(), kRailThickness);
    g.fillRect(row.getX(), row.getBottom() - kRailInset - kRailThickness, row.getWidth(), kRailThickness);
    // A row of 1 pixel or less (2 doubled units) has no room for holes.
    if (row.getWidth() > 4)
    {
        for (int x = kHoleWidth; x < row.getWidth(); x += kHolePitch)
        {
            g.fillRect(x, row.getY(), kHoleWidth, kHoleHeight);
            g.fillRect(x, row.getBottom() - kHoleHeight, kHoleWidth, kHoleHeight);
        }
    }
}

} // namespace

void RackSystem::paint(juce::Graphics& g)
{
    if (_layoutChanged)
    {
        _layoutChanged = false;
        _connectionHandler.MarkWiresDirty(true);
    }
    g.addTransform(juce::AffineTransform::scale(0.5f));
    PaintRows(g);
}

void RackSystem::PaintRows(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackgroundColour));
    const juce::Rectangle<int> clip = g.getClipBounds();
    for (const auto& row : _rows)
    {
        const juce::Rectangle<int> rowArea = row->getBounds() * 2;
        if (!rowArea.intersects(clip))
        {
            continue;
        }
        PaintRails(g, rowArea);
        for (ModuleGUI* panel : row->GetPanels())
        {
            const juce::Image& image = panel->GetPanelImage();
            const juce::Rectangle<int> panelArea = (panel->getBounds() + row->getPosition()) * 2;
            if (image.isValid() && panelArea.intersects(clip))
            {
                g.drawImageAt(image, panelArea.getX(), panelArea.getY());
            }
        }
    }
}

void RackSystem::paintOverChildren(juce::Graphics& g)
{
    _connectionHandler.PaintWires(g, false, false);
}

void RackSystem::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details)
{
    // A drop has ended the move already; this second end then finds nothing left to do.
    if (details.description.isString() && details.description.toString() == ModuleMover::kDragDescription)
    {
        _moduleMover.EndMove(false);
    }
}

} // namespace VoltariumGUI
