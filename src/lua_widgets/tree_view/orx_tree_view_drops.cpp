// Drops onto an OrxTreeView: where a hovering file or item drag would land, its marks, and the drop itself.

#include "lua_widgets/tree_view/orx_tree_view_drop_highlights.h"

namespace juce
{

namespace
{
// The first two values go to the viewport's autoScroll: the width in pixels of the border along
// the view's edges where a drag scrolls it, and the highest speed of that scroll.
constexpr int kAutoScrollEdge = 20;
constexpr int kAutoScrollSpeed = 10;
constexpr int kDragAutoRepeatMs = 100;
// An even number, so that half of it is a whole offset: 6 pixels up from the insert position puts
// the line's middle exactly on it.
constexpr int kInsertLineHeight = 12;

// An empty file list stands for an item drag. This is why the item handlers below pass an empty
// StringArray, and why a file drag gets by with an empty source description.
bool IsInterested(OrxTreeViewItem& item, const StringArray& files, const DragAndDropTarget::SourceDetails& details)
{
    return files.size() > 0 ? item.isInterestedInFileDrag(files) : item.isInterestedInDragSource(details);
}
} // namespace

//==============================================================================
OrxTreeView::InsertPoint::InsertPoint(OrxTreeView& view, const StringArray& files,
                                      const DragAndDropTarget::SourceDetails& dragSourceDetails)
    : pos(dragSourceDetails.localPosition), item(view.getItemAt(dragSourceDetails.localPosition.y))
{
    // For a row from y 40 to 60 that is closed and takes the payload, y 46 to 54 drops into it at
    // index 0, with the line at 60. Otherwise y up to 50 inserts before the row, with the line at
    // 40, and y from 51 inserts after it, with the line at 60.
    if (item != nullptr)
    {
        auto itemPos = item->getItemPosition(true);
        insertIndex = item->getIndexInParent();
        // The pointer's y is kept for the tests below, since pos.y turns into the line's y from
        // here on. pos.x stays the pointer's x until the level is settled.
        const int oldY = pos.y;
        pos.y = itemPos.getY();

        // Into a closed or empty item that takes the payload, through the middle half of its row. Rows carry no
        // indentation here, so the line starts at the row's own left edge.
        if ((item->getNumSubItems() == 0 || !item->isOpen()) && IsInterested(*item, files, dragSourceDetails)
            && oldY > itemPos.getY() + itemPos.getHeight() / 4 && oldY < itemPos.getBottom() - itemPos.getHeight() / 4)
        {
            insertIndex = 0;
            pos.x = itemPos.getX();
            pos.y = itemPos.getBottom();
            return;
        }

        if (oldY > itemPos.getCentreY())
        {
            pos.y += item->getItemHeight();
            // After the last of its siblings, the drop climbs to the parent's level, but only while the pointer is
            // at or left of the rows' left edge: every level starts there.
            while (item->isLastOfSiblings() && item->getParentItem() != nullptr
                   && item->getParentItem()->getParentItem() != nullptr)
            {
                // pos.x is still the pointer's x. To the right of the edge the drop stays among
                // the current siblings.
                if (pos.x > itemPos.getX())
                    break;
                // Each step makes the parent the row to insert after, while pos.y keeps the line
                // under the row that was hovered. If the last child of the root's sub-item 2 is
                // hovered at the left edge, the item becomes that sub-item and the drop ends at
                // index 3 of the root. The loop stops at the root's own sub-items, so a drop never
                // climbs beside the root.
                item = item->getParentItem();
                itemPos = item->getItemPosition(true);
                insertIndex = item->getIndexInParent();
            }
            ++insertIndex;
        }

        pos.x = itemPos.getX();
        // Up to here item was the row to insert beside; the result must name the item that
        // receives the drop. For the root's own row this gives null: handleDrag then shows no
        // marks, and handleDrop falls back to the root.
        item = item->getParentItem();
    }
    else if (auto* root = view.getRootItem())
    {
        // Beyond the last row: at the end of the root.
        item = root;
        // One past the last index, so the drop appends.
        insertIndex = root->getNumSubItems();
        pos = root->getItemPosition(true).getBottomLeft();
    }
}

//==============================================================================
OrxTreeView::InsertPointHighlight::InsertPointHighlight()
{
    // Only the height lasts: setTargetPosition reads it back and sets a new width each time.
    setSize(100, kInsertLineHeight);
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
}

void OrxTreeView::InsertPointHighlight::setTargetPosition(const InsertPoint& insertPos, int width) noexcept
{
    lastItem = insertPos.item;
    lastIndex = insertPos.insertIndex;
    const int offset = getHeight() / 2;
    // Shifted by half the height so that the circle's centre lies on the insert position. With x
    // 30 and a view width of 200, the bounds start at 24 and are 176 wide, which ends them at the
    // view's right edge.
    setBounds(insertPos.pos.x - offset, insertPos.pos.y - offset, width - (insertPos.pos.x - offset), getHeight());
}

void OrxTreeView::InsertPointHighlight::paint(Graphics& g)
{
    Path p;
    const auto h = (float)getHeight();
    // At height 12 the circle spans 2 to 10 in both directions, and the line starts at its right
    // rim, x 10, y 6. The inset leaves room for the 2 pixel stroke.
    p.addEllipse(2.0f, 2.0f, h - 4.0f, h - 4.0f);
    p.startNewSubPath(h - 2.0f, h / 2.0f);
    p.lineTo((float)getWidth(), h / 2.0f);
    g.setColour(findColour(OrxTreeView::dragAndDropIndicatorColourId, true));
    g.strokePath(p, PathStrokeType(2.0f));
}

OrxTreeView::TargetGroupHighlight::TargetGroupHighlight()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
}

// The item must not be null; handleDrag returns before it gets here without one.
void OrxTreeView::TargetGroupHighlight::setTargetPosition(OrxTreeViewItem* item) noexcept
{
    setBounds(item->getItemPosition(true).withHeight(item->getItemHeight()));
}

void OrxTreeView::TargetGroupHighlight::paint(Graphics& g)
{
    g.setColour(findColour(OrxTreeView::dragAndDropIndicatorColourId, true));
    g.drawRoundedRectangle(1.0f, 1.0f, (float)getWidth() - 2.0f, (float)getHeight() - 2.0f, 3.0f, 2.0f);
}

//==============================================================================
void OrxTreeView::showDragHighlight(const InsertPoint& insertPos)
{
    // Keeps drag events coming while the mouse rests, so that a pointer held near the edge goes on
    // scrolling.
    beginDragAutoRepeat(kDragAutoRepeatMs);
    // Both marks are made and dropped together, so testing one is enough.
    if (dragInsertPointHighlight == nullptr)
    {
        dragInsertPointHighlight = std::make_unique<InsertPointHighlight>();
        dragTargetGroupHighlight = std::make_unique<TargetGroupHighlight>();
        addAndMakeVisible(dragInsertPointHighlight.get());
        addAndMakeVisible(dragTargetGroupHighlight.get());
    }
    dragInsertPointHighlight->setTargetPosition(insertPos, getViewport()->getViewWidth());
    dragTargetGroupHighlight->setTargetPosition(insertPos.item);
}

// Deleting the marks also takes them off the view and forgets the last target, so the next
// handleDrag asks the item under the pointer again.
void OrxTreeView::hideDragHighlight() noexcept
{
    dragInsertPointHighlight = nullptr;
    dragTargetGroupHighlight = nullptr;
}

void OrxTreeView::handleDrag(const StringArray& files, const SourceDetails& dragSourceDetails)
{
    // Scrolls first, since the rows move under the pointer and the insert point has to be taken
    // from their new places.
    const bool scrolled = getViewport()->autoScroll(dragSourceDetails.localPosition.x, dragSourceDetails.localPosition.y,
                                               kAutoScrollEdge, kAutoScrollSpeed);
    const InsertPoint insertPos(*this, files, dragSourceDetails);
    if (insertPos.item == nullptr)
    {
        hideDragHighlight();
        return;
    }
    // After a scroll the same target sits elsewhere in the view, so its marks are placed again
    // even though item and index are unchanged.
    if (scrolled || dragInsertPointHighlight == nullptr || dragInsertPointHighlight->lastItem != insertPos.item
        || dragInsertPointHighlight->lastIndex != insertPos.insertIndex)
    {
        if (IsInterested(*insertPos.item, files, dragSourceDetails))
            showDragHighlight(insertPos);
        else
            hideDragHighlight();
    }
}

void OrxTreeView::handleDrop(const StringArray& files, const SourceDetails& dragSourceDetails)
{
    // The marks go before the item's drop handler runs. The target is worked out afresh from the
    // drop position, not taken from the last mark.
    hideDragHighlight();
    InsertPoint insertPos(*this, files, dragSourceDetails);
    if (insertPos.item == nullptr)
        insertPos.item = rootItem;
    if (insertPos.item == nullptr || !IsInterested(*insertPos.item, files, dragSourceDetails))
        return;
    if (files.size() > 0)
        insertPos.item->filesDropped(files, insertPos.insertIndex);
    else
        insertPos.item->itemDropped(dragSourceDetails, insertPos.insertIndex);
}

//==============================================================================
bool OrxTreeView::isInterestedInFileDrag(const StringArray&) { return true; }
void OrxTreeView::fileDragEnter(const StringArray& files, int x, int y) { fileDragMove(files, x, y); }
void OrxTreeView::fileDragMove(const StringArray& files, int x, int y)
{
    // The view stands in as the source component, and x and y serve directly as the local position
    // from which InsertPoint finds the row.
    handleDrag(files, SourceDetails(var(), this, {x, y}));
}
void OrxTreeView::fileDragExit(const StringArray&) { hideDragHighlight(); }
void OrxTreeView::filesDropped(const StringArray& files, int x, int y)
{
    handleDrop(files, SourceDetails(var(), this, {x, y}));
}

// The view accepts every drag so that moves reach handleDrag; whether a drop is possible is then
// asked of the target item.
bool OrxTreeView::isInterestedInDragSource(const SourceDetails&) { return true; }
void OrxTreeView::itemDragEnter(const SourceDetails& dragSourceDetails) { itemDragMove(dragSourceDetails); }
void OrxTreeView::itemDragMove(const SourceDetails& dragSourceDetails) { handleDrag(StringArray(), dragSourceDetails); }
void OrxTreeView::itemDragExit(const SourceDetails&) { hideDragHighlight(); }
void OrxTreeView::itemDropped(const SourceDetails& dragSourceDetails) { handleDrop(StringArray(), dragSourceDetails); }

} // namespace juce
