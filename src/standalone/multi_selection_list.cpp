/*
 * Shows text rows with check boxes and reports selection changes to listeners. The object is its
 * own model: the list box base asks it for the row count and the painting, and calls
 * selectedRowsChanged, which only triggers an async update. handleAsyncUpdate later calls the
 * listeners on the message thread, so several changes made before it runs end in one call.
 */
#include "standalone/multi_selection_list.h"

#include "standalone/setup_fonts.h"

namespace orx
{
namespace
{

const juce::Colour kBackground(245, 245, 245);
const juce::Colour kOutline(189, 189, 189);
const juce::Colour kSelected(0, 0, 0);
const juce::Colour kUnselected(158, 158, 158);

} // namespace

MultiSelectionList::MultiSelectionList() : juce::ListBox(juce::String(), nullptr)
{
    setModel(this);
    setMultipleSelectionEnabled(true);
    setClickingTogglesRowSelection(true);
    setOutlineThickness(1);
    setColour(juce::ListBox::backgroundColourId, kBackground);
    setColour(juce::ListBox::outlineColourId, kOutline);
}

MultiSelectionList::~MultiSelectionList()
{
    // juce::AsyncUpdater must not be destroyed with an update still pending.
    cancelPendingUpdate();
}

void MultiSelectionList::setItems(std::vector<std::string> rows)
{
    items = std::move(rows);
    // Selection is kept by row number, so without this an old selection would carry over to
    // unrelated new texts.
    deselectAllRows();
    updateContent();
    repaint();
}

void MultiSelectionList::addListener(Listener* listener)
{
    listeners.addIfNotAlreadyThere(listener);
}

void MultiSelectionList::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

int MultiSelectionList::getNumRows()
{
    return static_cast<int>(items.size());
}

void MultiSelectionList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // juce::ListBox may ask for rows past the end to fill its visible area, so the index is
    // checked before items is read.
    if (row < 0 || row >= getNumRows())
        return;
    g.fillAll(kBackground);

    const juce::Colour colour = selected ? kSelected : kUnselected;
    // A row 22 high gives a box of side 12, with the tick running from (7, 11) through (10, 13) to
    // (14, 6).
    const auto side = static_cast<float>(height - 10);
    g.setColour(colour);
    g.drawRoundedRectangle(5.0f, 4.0f, side, side, 3.0f, 1.0f);
    if (selected)
    {
        juce::Path tick;
        tick.startNewSubPath(7.0f, side - 1.0f);
        tick.lineTo(10.0f, side + 1.0f);
        tick.lineTo(side + 2.0f, 6.0f);
        g.strokePath(tick, juce::PathStrokeType(1.5f));
    }
    g.setFont(standaloneFont());
    g.drawText(juce::String::fromUTF8(items[static_cast<std::size_t>(row)].c_str()), 25, 0, width - 25, height,
               juce::Justification::centredLeft, true);
}

void MultiSelectionList::selectedRowsChanged(int)
{
    triggerAsyncUpdate();
}

void MultiSelectionList::handleAsyncUpdate()
{
    // A listener may delete the list (closing the dialog it sits in).
    juce::Component::BailOutChecker checker(this);
    for (int i = listeners.size(); --i >= 0;)
    {
        // A listener may remove others during its call: if the call at index 2 of three removes
        // two, index 1 is past the end and is skipped.
        if (i >= listeners.size())
            continue;
        listeners.getUnchecked(i)->selectionChanged(*this);
        if (checker.shouldBailOut())
            return;
    }
}

} // namespace orx
