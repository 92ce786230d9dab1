#pragma once

// The two marks a hovering drag leaves on an OrxTreeView. Both ignore the mouse and stay above the rows.

#include "lua_widgets/tree_view/orx_tree_view.h"

namespace juce
{

/** Where a drop would land: the item that takes it (null when there is none), the index among its sub-items, and the
    start of the insert line relative to the view. */
struct OrxTreeView::InsertPoint
{
    InsertPoint(OrxTreeView& view, const StringArray& files, const DragAndDropTarget::SourceDetails& dragSourceDetails);

    Point<int> pos;
    OrxTreeViewItem* item;
    int insertIndex = 0;
};

/** A small circle at the insert position and a line from it to the right edge of the view, 12 pixels high. */
class OrxTreeView::InsertPointHighlight final : public Component
{
public:
    InsertPointHighlight();

    void setTargetPosition(const InsertPoint& insertPos, int width) noexcept;
    void paint(Graphics& g) override;

    // The target last shown, so that a drag moving within the same target does not move the line.
    OrxTreeViewItem* lastItem = nullptr;
    int lastIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE(InsertPointHighlight)
};

/** A rounded outline over the target item's own row. */
class OrxTreeView::TargetGroupHighlight final : public Component
{
public:
    TargetGroupHighlight();

    void setTargetPosition(OrxTreeViewItem* item) noexcept;
    void paint(Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE(TargetGroupHighlight)
};

} // namespace juce
