/*
 * A tree view that lays its rows out on demand and keeps components only for the rows near the
 * visible area. Changes to items mark the layout as stale and ask for an asynchronous update; code
 * that needs row positions or numbers first calls recalculateIfNeeded, which rebuilds the row
 * list, sizes the content and refreshes the row components. The content component turns mouse
 * events into selection, clicks and drags, while the view itself handles the keys. Item handlers
 * may change or delete items in the middle of all this, so code that goes on after a handler
 * checks structureGeneration or a weak reference first.
 */
#include "lua_widgets/tree_view/orx_tree_view.h"

#include <algorithm>
#include <atomic>

#include "lua_widgets/tree_view/orx_tree_view_drop_highlights.h"

namespace juce
{

namespace
{
// Atomic, so that items constructed on different threads still draw different numbers.
std::atomic<std::uint32_t> nextItemUid{0};

// A drag starts once the pointer is 5 or more pixels from the press; 4 still counts as a click.
constexpr int kDragThreshold = 5;
} // namespace

//==============================================================================
/** A row on screen (or near it): paints the row and holds the item's own component. It lets presses through to the
    content, which handles selection, clicks and drags for every row. */
class OrxTreeView::RowComponent final : public Component
{
public:
    RowComponent(OrxTreeView& view, OrxTreeViewItem& rowItem)
        : owner(view), item(rowItem), custom(rowItem.createItemComponent())
    {
        setInterceptsMouseClicks(false, true);
        if (custom != nullptr)
            addAndMakeVisible(*custom);
    }

    OrxTreeViewItem& getItem() const noexcept { return item; }

    /** Spans the content's width at the row's y; the item's component takes the row's own width. */
    void place(int contentWidth)
    {
        setBounds(0, item.y, contentWidth, item.itemHeight);
        if (custom != nullptr)
            custom->setBounds(0, 0, item.getItemPosition(false).getWidth(), item.itemHeight);
    }

    void paint(Graphics& g) override
    {
        // Only the last layout's figures: nothing here may lay the rows out again.
        const int width = getWidth();
        // A negative itemWidth means the full width. With content 300 wide and itemWidth 120, the
        // background covers 120, or 300 when the item draws in the right margin; paintItem is told
        // 120 in both cases.
        const int rowWidth = (item.itemWidth < 0 || item.drawsInRightMargin) ? width : item.itemWidth;
        {
            // The clip ends with this block, so the open/close button further down is not cut to
            // the item's width.
            Graphics::ScopedSaveState state(g);
            if (g.reduceClipRegion(0, 0, rowWidth, item.itemHeight))
            {
                if (item.selected)
                    g.fillAll(owner.findColour(selectedItemBackgroundColourId));
                else
                    g.fillAll(owner.findColour(item.rowNumber % 2 == 0 ? evenItemsColourId : oddItemsColourId));
                item.paintItem(g, item.itemWidth < 0 ? width : item.itemWidth, item.itemHeight);
            }
        }
        // Gives 0 for the topmost rows whether or not the root is shown: 1 - 1 + 0 under a hidden
        // root, 0 - 1 + 1 for a visible root.
        const int depth = item.getNumberOfAncestors() - 1 + (owner.rootItemVisible ? 1 : 0);
        if (depth >= 0 && owner.openCloseButtonsVisible && item.mightContainSubItems())
        {
            const Colour background = owner.findColour(backgroundColourId);
            item.paintOpenCloseButton(g, Rectangle<float>(0.0f, 0.0f, 0.0f, (float)item.itemHeight),
                                      background.isTransparent() ? Colours::white : background, false);
        }
        // No connecting lines, whatever the item or look says.
    }

private:
    OrxTreeView& owner;
    // Not owned. itemLeaving drops this component before the item goes; otherwise the next paint
    // would read a deleted item.
    OrxTreeViewItem& item;
    std::unique_ptr<Component> custom;

    JUCE_DECLARE_NON_COPYABLE(RowComponent)
};

//==============================================================================
class OrxTreeView::ContentComponent final : public Component, public TooltipClient, public AsyncUpdater
{
public:
    explicit ContentComponent(OrxTreeView& view) : owner(view) {}

    // Events also come from the items' own components (customComponentUsesTreeViewMouseHandler): all are taken in
    // content coordinates.
    void mouseDown(const MouseEvent& e) override { pressed(e.getEventRelativeTo(this)); }
    void mouseUp(const MouseEvent& e) override { released(e.getEventRelativeTo(this)); }
    void mouseDoubleClick(const MouseEvent& e) override { doubleClicked(e.getEventRelativeTo(this)); }
    void mouseDrag(const MouseEvent& e) override { dragged(e.getEventRelativeTo(this)); }
    void mouseMove(const MouseEvent&) override {}
    void mouseExit(const MouseEvent&) override {}

    String getTooltip() override
    {
        const auto position = getMouseXYRelative();
        if (auto* item = owner.getItemAtContentY(position.y))
            return item->getTooltip();
        return owner.getTooltip();
    }

    // Several changes made in a row lead to one call. If something has asked for the rows in the
    // meantime, the layout is already fresh and this does nothing.
    void handleAsyncUpdate() override { owner.recalculateIfNeeded(); }

    /** Gives each row on screen, and up to two rows either side, its row component: a row entering that range gets
        one (its item is asked for its own component then), a row leaving it loses it, unless the mouse is dragging
        inside it. Then places them. */
    void updateRowComponents()
    {
        const auto& rows = owner.rows;
        // Scrolling moves the content up inside the viewport, so its negated y is the first
        // visible line.
        const int visibleTop = -getY();
        const int visibleBottom = visibleTop + getParentHeight();
        // From the first row starting at or below the top (none: nothing is in range), as the framework counts.
        const auto first = (size_t)(std::lower_bound(rows.begin(), rows.end(), visibleTop,
                                                     [](const OrxTreeViewItem* item, int top) { return item->y < top; })
                                    - rows.begin());
        size_t begin = first, end = first;
        if (first < rows.size())
        {
            // Stepping back two rows also covers the row cut by the top edge. With rows 20 high
            // and a view 100 tall scrolled to 50, first is row 3 (y 60), and rows 1 to 10 get
            // components.
            begin = first >= 2 ? first - 2 : 0;
            while (end < rows.size() && rows[end]->y < visibleBottom)
                ++end;
            end = std::min(rows.size(), end + 3);
        }

        // Components still wanted are moved into this list with their state intact. What stays
        // behind in rowComponents has left the range and is destroyed by the assignment below.
        std::vector<std::unique_ptr<RowComponent>> kept;
        for (size_t i = begin; i < end; ++i)
        {
            auto* item = rows[i];
            auto existing = std::find_if(rowComponents.begin(), rowComponents.end(),
                                         [item](const auto& r) { return &r->getItem() == item; });
            if (existing != rowComponents.end())
            {
                kept.push_back(std::move(*existing));
                rowComponents.erase(existing);
            }
            else
            {
                auto fresh = std::make_unique<RowComponent>(owner, *item);
                addAndMakeVisible(*fresh);
                // The item decides whether presses inside its own component reach the content's
                // handlers as well.
                fresh->addMouseListener(this, item->customComponentUsesTreeViewMouseHandler());
                kept.push_back(std::move(fresh));
            }
        }
        // Destroying the component under a dragging mouse would cut the gesture off, so it stays
        // until an update after the drag.
        for (auto& leaving : rowComponents)
            if (isMouseDraggingIn(*leaving))
                kept.push_back(std::move(leaving));
        rowComponents = std::move(kept);

        for (auto& row : rowComponents)
            row->place(getWidth());
    }

    // Unlike an update, this also drops a row the mouse is dragging in: the component refers to an
    // item that is about to go.
    void forgetRowComponent(const OrxTreeViewItem* item)
    {
        rowComponents.erase(std::remove_if(rowComponents.begin(), rowComponents.end(),
                                           [item](const auto& r) { return &r->getItem() == item; }),
                            rowComponents.end());
    }

    RowComponent* getRowComponent(const OrxTreeViewItem* item) const
    {
        for (const auto& row : rowComponents)
            if (&row->getItem() == item)
                return row.get();
        return nullptr;
    }

private:
    static bool isMouseDraggingIn(const Component& component)
    {
        for (auto& source : Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                if (auto* under = source.getComponentUnderMouse())
                    return &component == under || component.isParentOf(under);
        return false;
    }

    void pressed(const MouseEvent& e)
    {
        dragging = false;
        selectOnRelease = false;
        // The rows must be current before the press is matched to one; an earlier change may still
        // be waiting for its asynchronous layout.
        owner.recalculateIfNeeded();
        auto* item = owner.getItemAtContentY(e.y);
        if (item == nullptr || !owner.isEnabled())
            return;
        const auto row = item->getItemPosition(false);
        if (e.x < row.getX() && owner.openCloseButtonsVisible)
            return;

        bool selectedByThisClick = false;
        // Remembered before any handler runs, so that a change of the tree's structure shows up
        // below.
        const auto generation = owner.structureGeneration;
        if (owner.multiSelectEnabled)
        {
            // A press on a selected row may be the start of a drag, so narrowing the selection
            // waits for the release. A pop-up press leaves the selection as it is.
            if (item->isSelected())
                selectOnRelease = !e.mods.isPopupMenu();
            else
                selectBasedOnModifiers(*item, e.mods);
        }
        else if (!item->isSelected())
        {
            // Set even when the item refuses selection: it tells itemClicked that the row was not
            // already selected before this press.
            selectedByThisClick = true;
            if (item->canBeSelected())
                item->setSelected(true, true);
        }
        // A selection handler may have rebuilt the tree: the item may be gone.
        if (generation != owner.structureGeneration)
            return;
        // Only the current position becomes relative to the row. The event's mouse-down position
        // stays in content coordinates, and CustomTreeViewItem::itemClicked relies on that.
        if (e.x >= row.getX())
            item->itemClicked(e.withNewPosition(e.getPosition() - row.getPosition()), selectedByThisClick);
    }

    void released(const MouseEvent& e)
    {
        // Completes the selection that pressed() put off, unless the mouse was dragged. The row is
        // looked up again from the release point, as the tree may have changed since the press.
        if (selectOnRelease && !e.mouseWasDraggedSinceMouseDown() && owner.isEnabled())
        {
            owner.recalculateIfNeeded();
            if (auto* item = owner.getItemAtContentY(e.y))
                selectBasedOnModifiers(*item, e.mods);
        }
        selectOnRelease = false;
    }

    void doubleClicked(const MouseEvent& e)
    {
        if (e.getNumberOfClicks() == 3 || !owner.isEnabled())
            return;
        owner.recalculateIfNeeded();
        if (auto* item = owner.getItemAtContentY(e.y))
        {
            const auto row = item->getItemPosition(false);
            item->itemDoubleClicked(e.withNewPosition(e.getPosition() - row.getPosition()));
        }
    }

    void dragged(const MouseEvent& e)
    {
        if (!owner.isEnabled() || dragging || e.mouseWasClicked() || e.getDistanceFromDragStart() < kDragThreshold
            || e.mods.isPopupMenu())
            return;
        // Set before the item is asked and kept until the next press, so an item that declines is
        // not asked again during the same gesture.
        dragging = true;
        owner.recalculateIfNeeded();
        // Uses the height of the press: by now the pointer may be over another row than the one
        // that was grabbed.
        auto* item = owner.getItemAtContentY(e.getMouseDownY());
        if (item == nullptr)
            return;
        const auto generation = owner.structureGeneration;
        const var description = item->getDragSourceDescription();
        // A void or empty description means the item declines. A changed generation means the
        // handler altered the tree and the item may be gone, so it is not touched again.
        if (generation != owner.structureGeneration || description.isVoid()
            || (description.isString() && description.toString().isEmpty()))
            return;
        if (auto* container = DragAndDropContainer::findParentDragContainerFor(this))
        {
            auto position = item->getItemPosition(false);
            // getItemPosition takes in the open rows below the item; the drag image shows the
            // item's own row alone.
            position.setHeight(item->itemHeight);
            Image snapshot = createComponentSnapshot(position, true, 1.0f);
            snapshot.multiplyAllAlphas(0.6f);
            // Measured from the pointer at this event, already past the drag threshold, not from the press (as the
            // framework's tree view does): the container first shows the image at the press, off its row by the
            // distance dragged so far, and the image then keeps this event's distance from the pointer.
            const auto offset = position.getPosition() - e.getPosition();
            // The view is named as the source because row components come and go while scrolling.
            // For a row at (0, 40) and the pointer at (60, 52), the offset is (-60, -12).
            container->startDragging(description, &owner, ScaledImage(snapshot), true, &offset, &e.source);
        }
    }

    void selectBasedOnModifiers(OrxTreeViewItem& item, ModifierKeys modifiers)
    {
        // Shift only adds to the selection. With rows 3 to 6 selected, a click on row 9 adds 6 to
        // 9, a click on row 1 adds 1 to 3, and a click on row 4 goes over 3 and 4 again.
        if (modifiers.isShiftDown() && owner.getNumSelectedItems() > 0)
        {
            const int firstRow = owner.getSelectedItem(0)->getRowNumberInTree();
            const int lastRow = owner.getSelectedItem(owner.getNumSelectedItems() - 1)->getRowNumberInTree();
            const int thisRow = item.getRowNumberInTree();
            const int from = thisRow < lastRow ? thisRow : lastRow;
            const int to = thisRow < lastRow ? firstRow : thisRow;
            // Each row is fetched by number again because a selection handler may have changed the
            // rows; a number past the end gives no item and is passed over.
            for (int r = std::min(from, to); r <= std::max(from, to); ++r)
                if (auto* rowItem = owner.getItemOnRow(r))
                    rowItem->setSelected(true, false);
        }
        else if (modifiers.isCommandDown())
            item.setSelected(!item.isSelected(), false);
        else
            item.setSelected(true, true);
    }

    OrxTreeView& owner;
    std::vector<std::unique_ptr<RowComponent>> rowComponents;
    // Both are reset by each press: dragging limits a gesture to one drag request, and
    // selectOnRelease carries a postponed selection from pressed() to released().
    bool dragging = false, selectOnRelease = false;
};

//==============================================================================
class OrxTreeView::TreeViewport final : public Viewport
{
public:
    // A click on a row gives the focus to the view, not to this viewport: the view's keys move the selection, and
    // a key it leaves goes on to its parents, not back to it.
    explicit TreeViewport(OrxTreeView& view) : owner(view) { setWantsKeyboardFocus(false); }

    // Focused all the same (given the focus in code), the viewport hands every key to the tree first and scrolls
    // only with what the tree leaves, as the framework's does.
    bool keyPressed(const KeyPress& key) override { return owner.keyPressed(key) || Viewport::keyPressed(key); }

    // Rows scrolled in get their components before the scroll call returns. A new width (a scroll bar came or
    // went, the view was resized) changes the rows' width: they are laid out again first.
    void visibleAreaChanged(const Rectangle<int>&) override
    {
        if (getMaximumVisibleWidth() != owner.laidOutVisibleWidth)
            owner.needsRecalculating = true;
        if (owner.needsRecalculating)
            owner.recalculateIfNeeded();
        else if (auto* content = dynamic_cast<ContentComponent*>(getViewedComponent()))
            content->updateRowComponents();
    }

private:
    OrxTreeView& owner;
};

//==============================================================================
OrxTreeViewItem::OrxTreeViewItem() : uid(nextItemUid++) {}

// The sub-items are destroyed after this body with their own ownerView still set, so each of them
// takes itself out of the view in the same way.
OrxTreeViewItem::~OrxTreeViewItem()
{
    if (ownerView != nullptr)
    {
        // A root deleted while still shown leaves the view empty rather than holding it.
        if (ownerView->rootItem == this)
            ownerView->rootItem = nullptr;
        ownerView->itemLeaving(this);
        ownerView->structureChanged();
    }
}

// Takes ownership of newItem; a negative insertPosition appends it. Parent and view are set before
// the item joins the list, so a walk of the tree never meets a child without them.
void OrxTreeViewItem::addSubItem(OrxTreeViewItem* newItem, int insertPosition)
{
    if (newItem == nullptr)
        return;
    newItem->parentItem = this;
    newItem->setOwnerView(ownerView);
    if (ownerView != nullptr)
    {
        // layoutRows holds the same lock while it walks the sub-items, so the list cannot change
        // under it.
        const ScopedLock lock(ownerView->nodeAlterationLock);
        subItems.insert(insertPosition, newItem);
        ownerView->structureChanged();
    }
    else
        subItems.insert(insertPosition, newItem);
    // The openness handler below may delete the new item, and the selection check must then not
    // touch it.
    const WeakReference<OrxTreeViewItem> added(newItem);
    if (newItem->isOpen())
        newItem->itemOpennessChanged(true);
    // The new item may bring selected rows of its own, which would leave a single-selection view
    // with two.
    if (added != nullptr && ownerView != nullptr)
        ownerView->keepSingleSelection(*newItem);
}

// An index out of range finds no child and changes nothing. With deleteItem false, the child and
// everything below it pass to the caller.
void OrxTreeViewItem::removeSubItem(int index, bool deleteItem)
{
    auto* child = subItems[index];
    if (child == nullptr)
        return;
    const auto remove = [&] {
        // Taken off the list without deletion first: the child's destructor then runs when the
        // parent no longer lists it.
        subItems.remove(index, false);
        child->parentItem = nullptr;
        if (deleteItem)
            delete child;
        else
            child->setOwnerView(nullptr); // nothing of it may point at the view any more
    };
    if (ownerView != nullptr)
    {
        auto* view = ownerView;
        const ScopedLock lock(view->nodeAlterationLock);
        remove();
        view->structureChanged();
    }
    else
        remove();
    // A kept item leaves its selection behind: put back, it would be a second selected item. Told once it is out,
    // when its handlers can no longer reach into this tree's walk.
    if (!deleteItem)
        child->deselectAllRecursively(nullptr);
}

void OrxTreeViewItem::clearSubItems()
{
    if (ownerView != nullptr)
    {
        const ScopedLock lock(ownerView->nodeAlterationLock);
        subItems.clear();
        ownerView->structureChanged();
    }
    else
        subItems.clear();
}

int OrxTreeViewItem::getIndexInParent() const noexcept
{
    return parentItem == nullptr ? 0 : parentItem->subItems.indexOf(this);
}

bool OrxTreeViewItem::isLastOfSiblings() const noexcept
{
    return parentItem == nullptr || parentItem->subItems.getLast() == this;
}

OrxTreeViewItem* OrxTreeViewItem::getTopLevelItem() noexcept
{
    auto* top = this;
    while (top->parentItem != nullptr)
        top = top->parentItem;
    return top;
}

int OrxTreeViewItem::getNumberOfAncestors() const noexcept
{
    int n = 0;
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++n;
    return n;
}

bool OrxTreeViewItem::isOpen() const noexcept
{
    // 0 means no explicit choice: the item follows the view's default, and without a view it
    // counts as closed.
    if (openness == 0)
        return ownerView != nullptr && ownerView->defaultOpenness;
    return openness == 2;
}

void OrxTreeViewItem::setOpen(bool shouldBeOpen)
{
    // An item that already appears in the wanted state keeps following the default. If it is open
    // only by default, setOpen(true) stores nothing, and a later setDefaultOpenness(false) closes
    // it.
    if (isOpen() != shouldBeOpen)
        setOpenness(shouldBeOpen ? Openness::opennessOpen : Openness::opennessClosed);
}

void OrxTreeViewItem::setOpenness(Openness newOpenness)
{
    // What counts is the visible state, not the stored one: going from the default to an explicit
    // value with the same effect tells nobody.
    const bool wasOpen = isOpen();
    openness = static_cast<std::uint8_t>(newOpenness);
    const bool isNowOpen = isOpen();
    if (isNowOpen != wasOpen)
    {
        // The layout is marked stale before the handler runs, so a handler that asks for rows gets
        // the new ones. The handler may delete this item, so nothing follows it.
        treeHasChanged();
        itemOpennessChanged(isNowOpen);
    }
}

bool OrxTreeViewItem::areAllParentsOpen() const noexcept
{
    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        if (!p->isOpen())
            return false;
    return true;
}

void OrxTreeViewItem::setLinesDrawnForSubItems(bool shouldDrawLines) noexcept
{
    drawLinesInside = shouldDrawLines;
    drawLinesSet = true;
}

void OrxTreeViewItem::setSelected(bool shouldBeSelected, bool deselectOtherItemsFirst, NotificationType notify)
{
    // Only selecting can be refused; deselecting goes through for every item.
    if (shouldBeSelected && !canBeSelected())
        return;
    if (deselectOtherItemsFirst)
    {
        // The others' handlers may delete or move this item: then it is left alone.
        const WeakReference<OrxTreeViewItem> self(this);
        const auto* view = ownerView;
        getTopLevelItem()->deselectAllRecursively(this);
        if (self == nullptr || ownerView != view)
            return;
    }
    // The flag changes before the handler is told, so the handler sees the new state; a call that
    // changes nothing tells nobody. notify covers this item alone and is not passed on to the
    // deselection of the others.
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        if (ownerView != nullptr)
            ownerView->repaint();
        if (notify != dontSendNotification)
            itemSelectionChanged(shouldBeSelected);
    }
}

void OrxTreeViewItem::deselectAllRecursively(const OrxTreeViewItem* except)
{
    // Two passes: the selected items are gathered first, then deselected. Handlers run only in the
    // second pass, when no walk can be upset by them, and an item deleted by an earlier handler
    // shows up as null.
    std::vector<WeakReference<OrxTreeViewItem>> chosen;
    std::vector<OrxTreeViewItem*> stack{this};
    while (!stack.empty())
    {
        auto* item = stack.back();
        stack.pop_back();
        if (item != except && item->selected)
            chosen.emplace_back(item);
        // Pushed from last to first, so that the first child is popped first and the handlers are
        // called from top to bottom.
        for (int i = item->subItems.size(); --i >= 0;)
            stack.push_back(item->subItems.getUnchecked(i));
    }
    for (auto& item : chosen)
        if (item != nullptr)
            item->setSelected(false, false);
}

// Gives the figures of the last layout without refreshing them, so callers bring the rows up to
// date first. The height includes the open rows below. With the view scrolled by 30, a row at y
// 100 is at 70 relative to the view.
Rectangle<int> OrxTreeViewItem::getItemPosition(bool relativeToTreeViewTopLeft) const noexcept
{
    int width = itemWidth;
    if (width < 0 && ownerView != nullptr)
        width = ownerView->getViewport()->getViewWidth();
    Rectangle<int> r(0, y, std::max(width, 0), totalHeight);
    if (relativeToTreeViewTopLeft && ownerView != nullptr)
        r -= ownerView->getViewport()->getViewPosition();
    return r;
}

// Returns -1 outside a view, or when neither the item nor an ancestor has a row, as for a hidden
// root.
int OrxTreeViewItem::getRowNumberInTree() const noexcept
{
    if (ownerView == nullptr)
        return -1;
    ownerView->recalculateIfNeeded();
    // Hidden in a closed folder: the nearest ancestor with a row is that folder, shown.
    for (auto* item = this; item != nullptr; item = item->parentItem)
        if (item->rowNumber >= 0)
            return item->rowNumber;
    return -1;
}

void OrxTreeViewItem::treeHasChanged() const noexcept
{
    if (ownerView != nullptr)
        ownerView->itemsChanged();
}

void OrxTreeViewItem::repaintItem() const
{
    // A row too far off screen has no component and needs no repaint; it is painted afresh when it
    // scrolls in.
    if (ownerView != nullptr && areAllParentsOpen())
        if (auto* component = ownerView->getItemComponent(this))
            component->repaint();
}

void OrxTreeViewItem::paintOpenCloseButton(Graphics& g, const Rectangle<float>& area, Colour backgroundColour,
                                           bool isMouseOver)
{
    if (ownerView != nullptr)
        ownerView->getLookAndFeel().drawTreeviewPlusMinusBox(g, area, backgroundColour, isOpen(), isMouseOver);
}

void OrxTreeViewItem::itemDoubleClicked(const MouseEvent&)
{
    if (mightContainSubItems())
        setOpen(!isOpen());
}

String OrxTreeViewItem::getAccessibilityName()
{
    const auto tooltip = getTooltip();
    if (tooltip.isNotEmpty())
        return tooltip;
    // Under a hidden root the top rows are level 0. The row part is the index among siblings, so
    // the third child of a hidden root reads "Level 0 row 2".
    const int depth = ownerView == nullptr ? 0 : getNumberOfAncestors() - (ownerView->rootItemVisible ? 0 : 1);
    return "Level " + String(depth) + " row " + String(getIndexInParent());
}

// An item and everything below it belong to the same view, which is why an unchanged view ends the
// walk here.
void OrxTreeViewItem::setOwnerView(OrxTreeView* view)
{
    if (ownerView == view)
        return;
    // Told while the old view is still known, so that it can drop its row list and the component
    // that refers to this item.
    if (ownerView != nullptr)
        ownerView->itemLeaving(this);
    ownerView = view;
    ownerViewChanged(view);
    for (auto* sub : subItems)
        sub->setOwnerView(view);
}

//==============================================================================
OrxTreeView::OrxTreeView(const String& componentName) : Component(componentName)
{
    viewport = std::make_unique<TreeViewport>(*this);
    // The viewport owns the content. The viewport member is set before this call, which can lead
    // through visibleAreaChanged to layoutRows, where that member is read.
    viewport->setViewedComponent(new ContentComponent(*this), true);
    addAndMakeVisible(*viewport);
    setWantsKeyboardFocus(true);
}

// The root is detached, not deleted; it stays with whoever created it. That happens while the
// viewport still exists, since itemLeaving reaches the content through it.
OrxTreeView::~OrxTreeView()
{
    if (rootItem != nullptr)
        rootItem->setOwnerView(nullptr);
    rootItem = nullptr;
    hideDragHighlight();
    // Destroyed here rather than with the other members, as the content and its rows refer back to
    // this view.
    viewport.reset();
}

void OrxTreeView::keepSingleSelection(const OrxTreeViewItem& added)
{
    if (multiSelectEnabled || rootItem == nullptr || getNumSelectedItems() < 2)
        return;
    // What was selected before stays; among newcomers only, the first.
    const auto isAdded = [&added](const OrxTreeViewItem* item) {
        for (; item != nullptr; item = item->parentItem)
            if (item == &added)
                return true;
        return false;
    };
    OrxTreeViewItem* keep = nullptr;
    // The walk runs from top to bottom. If a newcomer B stands above the earlier selection X, B is
    // kept at first and then gives way to X; between two newcomers the upper one stays.
    for (int i = 0; auto* item = getSelectedItem(i); ++i)
        if (keep == nullptr || (isAdded(keep) && !isAdded(item)))
            keep = item;
    rootItem->deselectAllRecursively(keep);
}

void OrxTreeView::itemLeaving(const OrxTreeViewItem* item) noexcept
{
    // The marks may name the item (or show where it was); they come back with the drag's next move.
    hideDragHighlight();
    // The rows list may hold the item: it is rebuilt before anything reads it again.
    rows.clear();
    // Tells mouse handlers that are waiting for an item's handler to return that their item
    // pointer may no longer be good.
    ++structureGeneration;
    needsRecalculating = true;
    if (auto* content = dynamic_cast<ContentComponent*>(getContentComponent()))
    {
        content->forgetRowComponent(item);
        content->triggerAsyncUpdate();
    }
}

Component* OrxTreeView::getItemComponent(const OrxTreeViewItem* item) const
{
    if (auto* content = dynamic_cast<ContentComponent*>(getContentComponent()))
        return content->getRowComponent(item);
    return nullptr;
}

// Does not delete the old root; deleteRootItem does that. A root shown by another view is taken
// from it first, so that an item never belongs to two views.
void OrxTreeView::setRootItem(OrxTreeViewItem* newRootItem)
{
    if (rootItem == newRootItem)
        return;
    if (newRootItem != nullptr && newRootItem->ownerView != nullptr && newRootItem->ownerView != this)
        newRootItem->ownerView->setRootItem(nullptr);
    if (rootItem != nullptr)
        rootItem->setOwnerView(nullptr);
    rootItem = newRootItem;
    ++structureGeneration;
    if (newRootItem != nullptr)
        newRootItem->setOwnerView(this);
    reopenRootIfNeeded();
    itemsChanged();
}

// A hidden root has no row from which it could be opened, so it must be open for its children to
// show at all.
void OrxTreeView::reopenRootIfNeeded()
{
    if (rootItem != nullptr && (defaultOpenness || !rootItemVisible))
    {
        // Needed when the root is open by default only: setOpen(true) alone would change nothing.
        // Closing first makes the second call store an explicit open state and call the handler.
        rootItem->setOpen(false); // force a re-open
        rootItem->setOpen(true);
    }
}

void OrxTreeView::deleteRootItem()
{
    // Holds the old root until it has been detached, so its destructor no longer finds a view to
    // report to.
    std::unique_ptr<OrxTreeViewItem> old(rootItem);
    setRootItem(nullptr);
}

void OrxTreeView::setRootItemVisible(bool shouldBeVisible)
{
    rootItemVisible = shouldBeVisible;
    reopenRootIfNeeded();
    itemsChanged();
}

// Moves only the items that have no explicit state of their own, and their openness handlers are
// not called.
void OrxTreeView::setDefaultOpenness(bool isOpenByDefault)
{
    if (defaultOpenness != isOpenByDefault)
    {
        defaultOpenness = isOpenByDefault;
        itemsChanged();
    }
}

void OrxTreeView::setMultiSelectEnabled(bool canMultiSelect)
{
    multiSelectEnabled = canMultiSelect;
}

void OrxTreeView::setOpenCloseButtonsVisible(bool shouldBeVisible)
{
    if (openCloseButtonsVisible != shouldBeVisible)
    {
        openCloseButtonsVisible = shouldBeVisible;
        itemsChanged();
    }
}

void OrxTreeView::clearSelectedItems()
{
    if (rootItem != nullptr)
        rootItem->deselectAllRecursively(nullptr);
}

namespace
{
// Walks the items themselves, not the rows, so selected items inside closed folders count too.
// Parents come before their children, which gives the selection its order. A wanted of -1 matches
// nothing and just counts; a negative maxDepth sets no limit, 0 stops at the root and 1 at its
// children.
void CollectSelected(OrxTreeViewItem& item, int depth, int maxDepth, int wanted, int& count,
                     OrxTreeViewItem** found)
{
    if (item.isSelected())
    {
        if (count == wanted && found != nullptr)
            *found = &item;
        ++count;
    }
    if (maxDepth >= 0 && depth >= maxDepth)
        return;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        CollectSelected(*item.getSubItem(i), depth + 1, maxDepth, wanted, count, found);
}
} // namespace

int OrxTreeView::getNumSelectedItems(int maximumDepthToSearchTo) const noexcept
{
    int count = 0;
    if (rootItem != nullptr)
        CollectSelected(*rootItem, 0, maximumDepthToSearchTo, -1, count, nullptr);
    return count;
}

OrxTreeViewItem* OrxTreeView::getSelectedItem(int index) const noexcept
{
    int count = 0;
    OrxTreeViewItem* found = nullptr;
    if (rootItem != nullptr && index >= 0)
        CollectSelected(*rootItem, 0, -1, index, count, &found);
    return found;
}

int OrxTreeView::getNumRowsInTree() const
{
    // Even a reading call may lay the rows out, which resizes the content and creates or destroys
    // row components.
    const_cast<OrxTreeView*>(this)->recalculateIfNeeded();
    return (int)rows.size();
}

OrxTreeViewItem* OrxTreeView::getItemOnRow(int index) const
{
    const_cast<OrxTreeView*>(this)->recalculateIfNeeded();
    return index >= 0 && index < (int)rows.size() ? rows[(size_t)index] : nullptr;
}

// yPosition counts from the top of the view; the scroll position turns it into content
// coordinates.
OrxTreeViewItem* OrxTreeView::getItemAt(int yPosition) const
{
    return getItemAtContentY(yPosition + viewport->getViewPositionY());
}

OrxTreeViewItem* OrxTreeView::getItemAtContentY(int contentY) const
{
    const_cast<OrxTreeView*>(this)->recalculateIfNeeded();
    // Finds the first row whose bottom edge lies below the point; this needs the rows in order of
    // y. With rows 20 high, 39 gives row 1 and 40 gives row 2. A point above the first row or
    // below the last gives null.
    auto it = std::upper_bound(rows.begin(), rows.end(), contentY,
                               [](int top, const OrxTreeViewItem* item) { return top < item->y + item->itemHeight; });
    if (it == rows.end() || contentY < (*it)->y)
        return nullptr;
    return *it;
}

// Scrolls no further than needed: in a view 100 high at position 0, a row from 110 to 130 moves
// the view to 30. A null item is ignored, so callers can pass a weak reference that has gone
// empty.
void OrxTreeView::scrollToKeepItemVisible(const OrxTreeViewItem* item)
{
    if (item == nullptr || item->ownerView != this)
        return;
    recalculateIfNeeded();
    const int top = item->y;
    const int bottom = item->y + item->itemHeight;
    const int viewTop = viewport->getViewPositionY();
    const int viewHeight = viewport->getViewHeight();
    if (top < viewTop)
        viewport->setViewPosition(viewport->getViewPositionX(), top);
    else if (bottom > viewTop + viewHeight)
        viewport->setViewPosition(viewport->getViewPositionX(), std::max(0, bottom - viewHeight));
}

Viewport* OrxTreeView::getViewport() const noexcept { return viewport.get(); }
Component* OrxTreeView::getContentComponent() const noexcept { return viewport->getViewedComponent(); }
int OrxTreeView::getIndentSize() noexcept
{
    return indentSize >= 0 ? indentSize : 20;
}

void OrxTreeView::setIndentSize(int newIndentSize)
{
    indentSize = newIndentSize;
}

void OrxTreeView::scrollToTop() { viewport->setViewPosition(0, 0); }
void OrxTreeView::setScrollX(int x) { viewport->setViewPosition(x, viewport->getViewPositionY()); }
void OrxTreeView::setScrollY(int y) { viewport->setViewPosition(viewport->getViewPositionX(), y); }
int OrxTreeView::getScrollX() const { return viewport->getViewPositionX(); }
int OrxTreeView::getScrollY() const { return viewport->getViewPositionY(); }

// For items that were added or removed. itemsChanged alone is enough when only heights, openness
// or visibility change, since item pointers then stay good.
void OrxTreeView::structureChanged() noexcept
{
    ++structureGeneration;
    itemsChanged();
}

void OrxTreeView::itemsChanged() noexcept
{
    // Only marks the layout as stale; the work is left to the asynchronous update or to the first
    // caller that needs the rows.
    needsRecalculating = true;
    repaint();
    if (auto* content = dynamic_cast<ContentComponent*>(getContentComponent()))
        content->triggerAsyncUpdate();
}

void OrxTreeView::recalculateIfNeeded()
{
    if (!needsRecalculating)
        return;
    // Cleared before the layout: resizing the content can call back here through
    // visibleAreaChanged, which would otherwise start the same layout again without end. A change
    // made during the layout sets it again.
    needsRecalculating = false;
    layoutRows();
}

// top is the y of the next row and moves on as rows are placed. A folder 20 high at y 40 with two
// leaves of 20 puts them at 60 and 80, leaves top at 100 and gets a totalHeight of 60. The caller
// must have emptied rows first.
void OrxTreeView::collectRows(OrxTreeViewItem& item, int& top)
{
    item.y = top;
    item.itemHeight = item.getItemHeight();
    item.totalHeight = item.itemHeight;
    item.itemWidth = item.getItemWidth();
    item.totalWidth = std::max(item.itemWidth, 0);
    item.rowNumber = -1;
    // A hidden root is measured like the others but gets neither a row nor a number.
    if (&item != rootItem || rootItemVisible)
    {
        item.rowNumber = (int)rows.size();
        rows.push_back(&item);
    }
    top += item.itemHeight;
    if (item.isOpen())
    {
        for (auto* sub : item.subItems)
        {
            collectRows(*sub, top);
            item.totalHeight += sub->totalHeight;
            item.totalWidth = std::max(item.totalWidth, sub->totalWidth);
        }
    }
    else
    {
        // Closed rows keep no row number below them.
        std::vector<OrxTreeViewItem*> stack(item.subItems.begin(), item.subItems.end());
        // Numbers left from an earlier layout would make getRowNumberInTree answer with a row that
        // is no longer shown, instead of climbing to the closed folder.
        while (!stack.empty())
        {
            auto* hidden = stack.back();
            stack.pop_back();
            hidden->rowNumber = -1;
            stack.insert(stack.end(), hidden->subItems.begin(), hidden->subItems.end());
        }
    }
}

void OrxTreeView::layoutRows()
{
    rows.clear();
    auto* content = static_cast<ContentComponent*>(getContentComponent());
    if (rootItem == nullptr)
    {
        laidOutVisibleWidth = viewport->getMaximumVisibleWidth();
        content->setSize(0, 0);
        content->updateRowComponents();
        return;
    }
    {
        // Pairs with the lock taken when sub-items are added, removed or cleared.
        const ScopedLock lock(nodeAlterationLock);
        // The hidden root sits above the content so that its children start at 0. Deep trees recurse once per
        // level; the Lua view refuses records nested beyond a fixed depth.
        int top = rootItemVisible ? 0 : -rootItem->getItemHeight();
        collectRows(*rootItem, top);
    }
    // The hidden root's own height was counted in: a root of 24 with three rows of 20 totals 84,
    // and the content becomes 60 high.
    const int height = rootItem->totalHeight - (rootItemVisible ? 0 : rootItem->itemHeight);
    // Recorded before the resize. If that makes a scroll bar appear or vanish, visibleAreaChanged
    // sees a different width and lays out again; if the width stays the same, it does not.
    laidOutVisibleWidth = viewport->getMaximumVisibleWidth();
    // Leaves 50 to the right of the widest row that has a width of its own: a view 300 wide whose
    // widest row is 280 gets content 330 wide. Rows of full width count as 0.
    const int width = std::max(laidOutVisibleWidth, rootItem->totalWidth + 50);
    content->setSize(width, std::max(height, 0));
    // Called explicitly because a content whose size and position stay the same triggers no
    // visibleAreaChanged, although the rows may be different ones.
    content->updateRowComponents();
    content->repaint();
}

void OrxTreeView::paint(Graphics& g)
{
    g.fillAll(findColour(backgroundColourId));
}

void OrxTreeView::resized()
{
    viewport->setBounds(getLocalBounds());
    itemsChanged();
    // Done at once, so the rows already fit the new bounds when the call returns.
    recalculateIfNeeded();
}

void OrxTreeView::colourChanged()
{
    repaint();
    if (auto* content = getContentComponent())
        content->repaint();
}

void OrxTreeView::enablementChanged()
{
    repaint();
}

void OrxTreeView::moveSelectedRow(int delta)
{
    recalculateIfNeeded();
    const int numRows = (int)rows.size();
    if (numRows == 0)
        return;
    // With nothing selected, counting starts at row 0; with several selected, at the topmost.
    int row = 0;
    if (auto* first = getSelectedItem(0); first != nullptr && first->getRowNumberInTree() >= 0)
        row = first->getRowNumberInTree();
    // Clamped in 64 bits: a caller may move by anything up to the whole int range.
    row = (int)jlimit<long long>(0, numRows - 1, (long long)row + delta);
    // Goes on in the direction of travel when the target row refuses selection.
    selectFromRow(row, delta < 0 ? -1 : 1);
}

void OrxTreeView::selectEndRow(bool last)
{
    recalculateIfNeeded();
    if (rows.empty())
        return;
    // A heading at either end is passed over: Home and End reach the first and last rows that can be selected.
    if (auto* target = selectFromRow(last ? (int)rows.size() - 1 : 0, last ? -1 : 1))
    {
        // The headings beyond it come into sight with it, as far as the view is tall.
        const WeakReference<OrxTreeViewItem> item(target);
        // Scrolls to the far end first, then back just far enough to show the selected row.
        viewport->setViewPosition(viewport->getViewPositionX(), last ? getContentComponent()->getHeight() : 0);
        scrollToKeepItemVisible(item.get());
    }
}

// Tries rows from row onwards in steps of step, which must not be 0. If none can be selected it
// returns null and the selection stays as it was.
OrxTreeViewItem* OrxTreeView::selectFromRow(int row, int step)
{
    for (; row >= 0 && row < (int)rows.size(); row += step)
    {
        auto* item = rows[(size_t)row];
        if (!item->canBeSelected())
            continue;
        const WeakReference<OrxTreeViewItem> target(item);
        item->setSelected(true, true);
        scrollToKeepItemVisible(target.get()); // nothing when a handler deleted it
        // A handler may have rebuilt the rows: only an item still in this view is answered.
        return target != nullptr && target->ownerView == this ? target.get() : nullptr;
    }
    return nullptr;
}

void OrxTreeView::moveByPages(int numPages)
{
    auto* current = getSelectedItem(0);
    if (current == nullptr)
        return;
    int currentRow = current->getRowNumberInTree();
    // A selection hidden in a closed folder pages from the folder's row.
    const auto* from = currentRow >= 0 ? rows[(size_t)currentRow] : current;
    // The page is the view's height less the current row's: in a view 200 high, a row 20 high at y
    // 100 gives a target of 280. from is not used after this, since the handlers called in the
    // loop may delete it.
    const int targetY = from->y + numPages * (getHeight() - from->totalHeight);
    // Moves by moveSelectedRow, so headings are passed over, until the selection reaches targetY.
    // It also stops when the row number no longer changes, as at either end, or when a handler has
    // cleared the selection.
    for (;;)
    {
        moveSelectedRow(numPages);
        current = getSelectedItem(0);
        if (current == nullptr)
            break;
        if (numPages < 0 ? current->y <= targetY : current->y >= targetY)
            break;
        const int newRow = current->getRowNumberInTree();
        if (newRow == currentRow)
            break;
        currentRow = newRow;
    }
}

void OrxTreeView::toggleOpenSelectedItem()
{
    if (auto* first = getSelectedItem(0))
        if (first->mightContainSubItems())
            first->setOpen(!first->isOpen());
}

void OrxTreeView::moveOutOfSelectedItem()
{
    auto* first = getSelectedItem(0);
    if (first == nullptr)
        return;
    // Left closes an open item first; only a second press goes on to the parent.
    if (first->isOpen())
    {
        first->setOpen(false);
        return;
    }
    auto* parent = first->parentItem;
    // A hidden root has no row and is never selected this way.
    if (parent == nullptr || (parent == rootItem && !rootItemVisible))
        return;
    const WeakReference<OrxTreeViewItem> target(parent);
    parent->setSelected(true, true);
    scrollToKeepItemVisible(target.get());
}

void OrxTreeView::moveIntoSelectedItem()
{
    if (auto* first = getSelectedItem(0))
    {
        // On an open folder the next row is its first child, when it has one. A leaf moves down in
        // the same way, while a closed folder only opens and keeps the selection.
        if (first->isOpen() || !first->mightContainSubItems())
            moveSelectedRow(1);
        else
            first->setOpen(true);
    }
}

bool OrxTreeView::keyPressed(const KeyPress& key)
{
    if (rootItem == nullptr)
        return false;
    const auto mods = key.getModifiers();
    // Keys with a modifier are left to others. The navigation keys below count as used even when
    // nothing could move, so the viewport does not scroll by them as well.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    if (code == KeyPress::upKey) { moveSelectedRow(-1); return true; }
    if (code == KeyPress::downKey) { moveSelectedRow(1); return true; }
    if (code == KeyPress::homeKey) { selectEndRow(false); return true; }
    if (code == KeyPress::endKey) { selectEndRow(true); return true; }
    if (code == KeyPress::pageUpKey) { moveByPages(-1); return true; }
    if (code == KeyPress::pageDownKey) { moveByPages(1); return true; }
    if (code == KeyPress::leftKey) { moveOutOfSelectedItem(); return true; }
    if (code == KeyPress::rightKey) { moveIntoSelectedItem(); return true; }
    if (code == KeyPress::returnKey)
    {
        auto* first = getSelectedItem(0);
        if (first == nullptr)
            return false;
        if (first->mightContainSubItems())
        {
            first->setOpen(!first->isOpen());
            return true;
        }
        // The framework leaves a leaf's Return unhandled; here the leaf's action decides.
        return first->DoItemAction();
    }
    return false;
}

} // namespace juce
