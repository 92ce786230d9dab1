#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace juce
{

class OrxTreeView;

/** A row of an OrxTreeView. Works as the framework's TreeViewItem, except that the view never indents it (the item
    draws its own indentation, arrow and marks), never toggles it from a press, tells itemClicked whether that press
    has just selected it, and has DoItemAction, which Return runs on a selected leaf. */
class OrxTreeViewItem
{
public:
    OrxTreeViewItem();
    virtual ~OrxTreeViewItem();

    // Sub-items, owned by this item.
    int getNumSubItems() const noexcept { return subItems.size(); }
    OrxTreeViewItem* getSubItem(int index) const noexcept { return subItems[index]; }
    /** Appends at `insertPosition` -1, else inserts there; the item takes ownership. */
    void addSubItem(OrxTreeViewItem* newItem, int insertPosition = -1);
    /** Inserts where `comparator` (as sortSubItems takes it) places the item among sub-items already in order:
        after every sub-item it compares equal to, so equal items keep the order they were added in. */
    template <class ElementComparator>
    void addSubItemSorted(ElementComparator& comparator, OrxTreeViewItem* newItem)
    {
        int first = 0, last = subItems.size();
        while (first < last)
        {
            const int middle = (first + last) / 2;
            if (comparator.compareElements(newItem, subItems.getUnchecked(middle)) < 0)
                last = middle;
            else
                first = middle + 1;
        }
        addSubItem(newItem, first);
    }
    /** Takes the sub-item at `index` out (nothing for an index out of range) and deletes it when `deleteItem` is
        true; otherwise the caller owns it, and it belongs to no parent and no view any more. Items kept are
        deselected once out, each told by itemSelectionChanged(false). */
    void removeSubItem(int index, bool deleteItem = true);
    /** Orders the sub-items with `comparator`, which has `int compareElements(OrxTreeViewItem*, OrxTreeViewItem*)`
        (below 0: first before second; 0: equal; above 0: second first). The sort is stable. */
    template <class ElementComparator>
    void sortSubItems(ElementComparator& comparator)
    {
        subItems.sort(comparator, true);
        treeHasChanged();
    }
    void clearSubItems();

    OrxTreeViewItem* getParentItem() const noexcept { return parentItem; }
    /** The topmost ancestor (the item itself when it has no parent). */
    OrxTreeViewItem* getTopLevelItem() noexcept;
    /** Index among the parent's sub-items; 0 for an item without a parent. */
    int getIndexInParent() const noexcept;
    /** True for the last sub-item of its parent, and for an item without a parent. */
    bool isLastOfSiblings() const noexcept;
    OrxTreeView* getOwnerView() const noexcept { return ownerView; }
    /** Number of ancestors, the root (hidden or not) counted. */
    int getNumberOfAncestors() const noexcept;

    // Openness: "default" follows the view's defaultOpenness.
    enum class Openness
    {
        opennessDefault,
        opennessClosed,
        opennessOpen
    };
    bool isOpen() const noexcept;
    void setOpen(bool shouldBeOpen);
    Openness getOpenness() const noexcept { return static_cast<Openness>(openness); }
    /** Stores the openness; itemOpennessChanged follows when that changes whether the item is open. */
    void setOpenness(Openness newOpenness);
    /** True when every ancestor is open (the item's row is shown, if the view shows the root). */
    bool areAllParentsOpen() const noexcept;
    bool isSelected() const noexcept { return selected; }
    /** Changes the selection; with deselectOtherItemsFirst every other item of the tree (from the top-level item,
        whether or not the tree is shown) is deselected first. itemSelectionChanged is called for each change when
        notification is not dontSendNotification. A handler may delete items: none is touched after its handler
        has run, and when this item is gone by then, nothing more happens. */
    void setSelected(bool shouldBeSelected, bool deselectOtherItemsFirst,
                     NotificationType notify = sendNotification);

    /** The row rectangle (x always 0) in content coordinates, or relative to the view. */
    Rectangle<int> getItemPosition(bool relativeToTreeViewTopLeft) const noexcept;
    int getItemY() const noexcept { return y; }
    int getItemTotalHeight() const noexcept { return totalHeight; }
    int getItemHeightNow() const noexcept { return itemHeight; }
    /** Index among the visible rows (hidden root not counted). An item hidden in a closed folder answers the row
        of the closed folder that hides it. -1 for the hidden root and for an item of no view. */
    int getRowNumberInTree() const noexcept;

    void treeHasChanged() const noexcept;
    void repaintItem() const;
    std::uint32_t getUniqueId() const noexcept { return uid; }

    void setDrawsInLeftMargin(bool b) noexcept { drawsInLeftMargin = b; }
    void setDrawsInRightMargin(bool b) noexcept { drawsInRightMargin = b; }
    // Stored as the framework stores it; the view never draws connecting lines.
    void setLinesDrawnForSubItems(bool shouldDrawLines) noexcept;

    /** Which items below this one (this one included) are open or closed, as XML keyed by getUniqueName: an OPEN or
        CLOSED element with an "id" attribute, OPEN holding its sub-items' elements. Null when the item has no name,
        or when everything is as the view's default openness would have it. */
    std::unique_ptr<XmlElement> getOpennessState() const;
    /** Applies a state made by getOpennessState, matching sub-items by name. Sub-items it does not name go back to
        the default openness; names it holds that match no sub-item are ignored. */
    void restoreOpennessState(const XmlElement& xml);
    /** The path of unique names from the root down to this item ("/root/folder/item", a '/' inside a name written
        as '\\'), for OrxTreeView::findItemFromIdentifierString. */
    String getItemIdentifierString() const;

    /** Saves the item's openness state on construction and restores it on destruction, so that sub-items rebuilt
        in between (by unique name) open as before. */
    class OpennessRestorer
    {
    public:
        explicit OpennessRestorer(OrxTreeViewItem& item);
        ~OpennessRestorer();

    private:
        OrxTreeViewItem& treeViewItem;
        std::unique_ptr<XmlElement> oldOpenness;

        JUCE_DECLARE_NON_COPYABLE(OpennessRestorer)
    };

    // Overridable behaviour, in this order.
    virtual bool mightContainSubItems() = 0;
    virtual String getUniqueName() const { return {}; }
    virtual void itemOpennessChanged(bool /*isNowOpen*/) {}
    virtual int getItemWidth() const { return -1; }
    virtual int getItemHeight() const { return 20; }
    virtual bool canBeSelected() const { return true; }
    virtual Component* createItemComponent() { return nullptr; }
    virtual void paintItem(Graphics&, int /*width*/, int /*height*/) {}
    virtual void paintOpenCloseButton(Graphics&, const Rectangle<float>& area, Colour backgroundColour,
                                      bool isMouseOver);
    virtual void paintHorizontalConnectingLine(Graphics&, const Line<float>&) {}
    virtual void paintVerticalConnectingLine(Graphics&, const Line<float>&) {}
    virtual void itemClicked(const MouseEvent&, bool /*selectedByThisClick*/) {}
    virtual void itemDoubleClicked(const MouseEvent&);
    virtual bool DoItemAction() { return false; }
    virtual void itemSelectionChanged(bool /*isNowSelected*/) {}
    virtual void ownerViewChanged(OrxTreeView*) {}
    virtual String getTooltip() { return {}; }
    virtual var getDragSourceDescription() { return {}; }
    virtual bool isInterestedInFileDrag(const StringArray&) { return false; }
    virtual void filesDropped(const StringArray&, int /*insertIndex*/) {}
    virtual bool isInterestedInDragSource(const DragAndDropTarget::SourceDetails&) { return false; }
    virtual void itemDropped(const DragAndDropTarget::SourceDetails&, int /*insertIndex*/) {}
    // The framework's later additions, after the slots above.
    /** True: presses on the item's own component also reach the view's selection, click and drag handling. */
    virtual bool customComponentUsesTreeViewMouseHandler() const { return false; }
    /** The tooltip, or "Level <depth> row <index in parent>" without one. */
    virtual String getAccessibilityName();

private:
    friend class OrxTreeView;

    void setOwnerView(OrxTreeView* view);
    // Deselects this item and all below it (but `except`), telling each. The selected items are listed first and
    // told one by one, skipping any that an earlier handler deleted.
    void deselectAllRecursively(const OrxTreeViewItem* except);
    std::unique_ptr<XmlElement> getOpennessState(bool canReturnNull) const;
    OrxTreeViewItem* findItemFromIdentifierString(const String& identifierString);
    bool isFullyOpen() const noexcept;

    OrxTreeView* ownerView = nullptr;
    OrxTreeViewItem* parentItem = nullptr;
    OwnedArray<OrxTreeViewItem> subItems;
    int y = 0, itemHeight = 0, totalHeight = 0, itemWidth = 0, totalWidth = 0;
    int rowNumber = -1;
    std::uint32_t uid;
    bool selected = false, redrawNeeded = true, drawLinesInside = false, drawLinesSet = false;
    bool drawsInLeftMargin = false, drawsInRightMargin = false;
    std::uint8_t openness = 0; // 0 default, 1 closed, 2 open

    JUCE_DECLARE_WEAK_REFERENCEABLE(OrxTreeViewItem)
    JUCE_DECLARE_NON_COPYABLE(OrxTreeViewItem)
};

/** The system's tree view: rows laid out, hit and painted from the left edge of the content (no indentation), no
    connecting lines, Return runs DoItemAction on a selected leaf, Home and End select the first and last rows that
    can be selected (a heading at either end is passed over, and scrolled into sight), and a press on an already
    selected row leaves the selection alone in single-selection mode. Colour ids are those of juce::TreeView, so a
    look's tree colours apply.

    Files and framework drags are taken as the framework's tree view takes them: the row under the pointer picks the
    target item and insert index, and only an interested target item shows the insert line and its outline and gets
    the drop. A pointer in the middle half of a closed (or childless) interested row drops into it; the insert line
    then starts at the row's left edge, as every row does here.

    Each row on screen, or within two rows of it, has a row component that paints it and holds the item's own
    component (createItemComponent), which lies over the row at (0, 0, row width, item height). They follow a scroll
    at once; a change to the rows is laid out on the next message-loop turn, or when something asks for a row.
    Removing or deleting items while a drag hovers takes the drop marks away until the pointer moves again.

    The view never deletes its root item. Message thread only. */
class OrxTreeView : public Component,
                    public SettableTooltipClient,
                    public FileDragAndDropTarget,
                    public DragAndDropTarget
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x1000500,
        dragAndDropIndicatorColourId = 0x1000502,
        selectedItemBackgroundColourId = 0x1000503,
        evenItemsColourId = 0x1000504,
        oddItemsColourId = 0x1000505,
    };

    explicit OrxTreeView(const String& componentName = {});
    ~OrxTreeView() override;

    void setRootItem(OrxTreeViewItem* newRootItem);
    OrxTreeViewItem* getRootItem() const noexcept { return rootItem; }
    void deleteRootItem();
    void setRootItemVisible(bool shouldBeVisible);
    bool isRootItemVisible() const noexcept { return rootItemVisible; }
    void setDefaultOpenness(bool isOpenByDefault);
    bool areItemsOpenByDefault() const noexcept { return defaultOpenness; }
    void setMultiSelectEnabled(bool canMultiSelect);
    /** Stores the flag without repainting. */
    void setMultiSelectEnabledQuietly(bool canMultiSelect) noexcept { multiSelectEnabled = canMultiSelect; }
    bool isMultiSelectEnabled() const noexcept { return multiSelectEnabled; }
    void setOpenCloseButtonsVisible(bool shouldBeVisible);
    bool areOpenCloseButtonsVisible() const noexcept { return openCloseButtonsVisible; }

    void clearSelectedItems();
    int getNumSelectedItems(int maximumDepthToSearchTo = -1) const noexcept;
    OrxTreeViewItem* getSelectedItem(int index) const noexcept;
    int getNumRowsInTree() const;
    OrxTreeViewItem* getItemOnRow(int index) const;
    /** The row at a y relative to the view's top, or null. */
    OrxTreeViewItem* getItemAt(int yPosition) const;
    /** The row at a y in content coordinates, or null. */
    OrxTreeViewItem* getItemAtContentY(int contentY) const;
    void scrollToKeepItemVisible(const OrxTreeViewItem* item);

    Viewport* getViewport() const noexcept;
    Component* getContentComponent() const noexcept;
    // Stored as the framework stores it (the looks' 20 until set); the view never indents a row.
    int getIndentSize() noexcept;
    void setIndentSize(int newIndentSize);

    /** The item whose getItemIdentifierString is `identifierString`, or null. Items on the way to it are opened;
        a search that fails leaves them as they were. */
    OrxTreeViewItem* findItemFromIdentifierString(const String& identifierString) const;
    /** The root's openness state (see OrxTreeViewItem::getOpennessState), with a SELECTED element (attribute "id":
        the identifier string) for each selected item and, when asked, the vertical scroll as "scrollPos". Null
        without a root or when the root has no unique name. */
    std::unique_ptr<XmlElement> getOpennessState(bool alsoIncludeScrollPosition) const;
    /** Applies a state from getOpennessState to the current tree (unknown names are ignored), then lays the rows
        out and scrolls as it says. With `restoreStoredSelection`, the stored items are selected instead of the
        current selection. */
    void restoreOpennessState(const XmlElement& newState, bool restoreStoredSelection);
    void scrollToTop();
    void setScrollX(int x);
    void setScrollY(int y);
    int getScrollX() const;
    int getScrollY() const;

    /** Lays the rows out now when they changed (normally done on the next message-loop turn). */
    void recalculateIfNeeded();

    /** Selects the row `delta` rows from the first selected one (from row 0 when none is), or the next one past it
        that can be selected; nothing when there is none before the end. */
    void moveSelectedRow(int delta);
    void moveByPages(int numPages);

    // Component
    void paint(Graphics&) override;
    void resized() override;
    bool keyPressed(const KeyPress&) override;
    void colourChanged() override;
    void enablementChanged() override;

    // Drops (FileDragAndDropTarget, DragAndDropTarget): the view takes every drag; its items decide.
    bool isInterestedInFileDrag(const StringArray& files) override;
    void fileDragEnter(const StringArray& files, int x, int y) override;
    void fileDragMove(const StringArray& files, int x, int y) override;
    void fileDragExit(const StringArray& files) override;
    void filesDropped(const StringArray& files, int x, int y) override;
    bool isInterestedInDragSource(const SourceDetails& dragSourceDetails) override;
    void itemDragEnter(const SourceDetails& dragSourceDetails) override;
    void itemDragMove(const SourceDetails& dragSourceDetails) override;
    void itemDragExit(const SourceDetails& dragSourceDetails) override;
    void itemDropped(const SourceDetails& dragSourceDetails) override;

    /** The component of a row on screen (or within two rows of it): it spans the row, paints it, and holds the
        component from createItemComponent, if any, at the row's own width. Null for other rows. */
    Component* getItemComponent(const OrxTreeViewItem* item) const;

    /** Counts structural changes of the tree (new root, rows added or removed). An event handler compares it across
        a callback to learn whether the rows it was working on may be gone. */
    std::uint64_t getStructureGeneration() const noexcept { return structureGeneration; }

    class ContentComponent;
    class TreeViewport;
    /** The insert line of a hovering drag, and the outline of the item that would take it (both children of the
        view, alive only while such a drag hovers). */
    class InsertPointHighlight;
    class TargetGroupHighlight;

private:
    friend class OrxTreeViewItem;
    class RowComponent;

    void itemsChanged() noexcept;
    // Rows were added, removed or replaced: the generation moves on and the layout is redone.
    void structureChanged() noexcept;
    void layoutRows();
    void collectRows(OrxTreeViewItem& item, int& top);
    // Home and End: selects the first (or last) row that can be selected, with the rows before (after) it in sight
    // as far as they fit.
    void selectEndRow(bool last);
    // Selects the first row that can be selected from `row` on, walking by `step` (1 or -1), and scrolls it into
    // sight. The item selected, or null when there was none or a selection handler took it out of the view.
    OrxTreeViewItem* selectFromRow(int row, int step);
    void toggleOpenSelectedItem();
    void moveOutOfSelectedItem();
    void moveIntoSelectedItem();
    void reopenRootIfNeeded();
    // The item leaves this view (deleted or taken out): its row component and any drop marks go, and the rows are
    // laid out afresh.
    void itemLeaving(const OrxTreeViewItem* item) noexcept;
    // After `added` came in: without multi-selection, one selected item stays (the one selected before, else the
    // first newcomer); the others are deselected and told.
    void keepSingleSelection(const OrxTreeViewItem& added);

    struct InsertPoint;
    void handleDrag(const StringArray& files, const SourceDetails& dragSourceDetails);
    void handleDrop(const StringArray& files, const SourceDetails& dragSourceDetails);
    void showDragHighlight(const InsertPoint& insertPos);
    void hideDragHighlight() noexcept;

    std::unique_ptr<TreeViewport> viewport;
    std::unique_ptr<InsertPointHighlight> dragInsertPointHighlight;
    std::unique_ptr<TargetGroupHighlight> dragTargetGroupHighlight;
    OrxTreeViewItem* rootItem = nullptr;
    CriticalSection nodeAlterationLock;
    std::vector<OrxTreeViewItem*> rows; // visible rows in order, hidden root left out
    std::uint64_t structureGeneration = 0;
    int indentSize = -1;
    int laidOutVisibleWidth = -1; // the viewport's width when the rows were last laid out
    bool defaultOpenness = false, needsRecalculating = true, rootItemVisible = true, multiSelectEnabled = false,
         openCloseButtonsVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrxTreeView)
};

} // namespace juce
