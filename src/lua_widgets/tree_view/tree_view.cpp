/*
 * Builds the rows of a Lua-driven tree from shared records, keeps them in step with those records
 * and reports user actions to one Lua callback. SetRoot and RebuildSubItems check the depth of the
 * records first, then swap rows while buildingRows is raised. A callback may call back into the
 * tree and replace the rows being worked on, so code that sends events compares
 * getStructureGeneration before and after and stops when it differs. Rows replaced during an event
 * pass through Retire, which goes by the eventDepth that SendEvent counts. Callback errors are
 * logged, or held for ThrowPendingError while a script's own call is running.
 */
#include "lua_widgets/tree_view/tree_view.h"

#include <stdexcept>
#include <unordered_map>

#include "lua_host/state/lua_state.h"
#include "lua_widgets/optional_lua_lock.h"
#include "platform/luaintf/LuaIntf.h"
#include "platform/os/os_log.h"

namespace orx
{

namespace
{

// Levels below `record` (0 for a leaf); throws when the tree reaches deeper than the limit. Records shared by
// several parents are measured once. No cycles can exist: assigning sub refuses them.
int CheckDepth(const TreeView::ItemImp& record, int depth, std::unordered_map<const TreeView::ItemImp*, int>& heights)
{
    const auto refuse = [] {
        throw std::runtime_error("VoltariumTreeView.SetRoot: the items are nested deeper than "
                                 + std::to_string(TreeView::kMaxDepth) + " levels");
    };
    // Tested before going down, so the recursion itself stays within the limit.
    if (depth > TreeView::kMaxDepth)
        refuse();
    int height = 0;
    // Reusing the height keeps heavily shared records cheap; otherwise each would be walked once
    // for every path that leads to it.
    if (const auto known = heights.find(&record); known != heights.end())
        height = known->second;
    else
    {
        for (const auto& child : record.sub)
            if (child)
                height = std::max(height, 1 + CheckDepth(*child, depth + 1, heights));
        heights.emplace(&record, height);
    }
    // A shared record can be met again at a greater depth. With a height of 150 it passes at depth
    // 10 (160), but at depth 60 it makes 210 and is refused.
    if (depth + height > TreeView::kMaxDepth)
        refuse();
    return height;
}

// Visits the rows from top to bottom, each before its sub-items, until visit returns false. The
// stack holds bare pointers, so a visitor that may set off a callback must return false once the
// rows have been rebuilt. All items below the given one must be CustomTreeViewItem, as the cast is
// unchecked.
template <class Visit>
void ForEachRow(juce::OrxTreeViewItem* item, Visit&& visit)
{
    if (item == nullptr)
        return;
    std::vector<juce::OrxTreeViewItem*> stack{item};
    while (!stack.empty())
    {
        auto* current = stack.back();
        stack.pop_back();
        if (!visit(*static_cast<CustomTreeViewItem*>(current)))
            return;
        // Pushed from last to first so that the first sub-item is taken next.
        for (int i = current->getNumSubItems() - 1; i >= 0; --i)
            stack.push_back(current->getSubItem(i));
    }
}

} // namespace

TreeView::TreeView(const TreeViewLook& initialLook)
{
    // The scroll bar look reads the colour through this pointer, so ApplyLook only has to change
    // the member.
    scrollBarLook.thumbColourSource = &scrollBarColour;
    ApplyLook(initialLook);
}

TreeView::~TreeView()
{
    // The view lets go of the root before the row is freed, since the rows belong to this class
    // and not to the base.
    setRootItem(nullptr);
    root.reset();
    retiredRows.clear();
    // The bars must forget the look before it goes with the members.
    getViewport()->getVerticalScrollBar().setLookAndFeel(nullptr);
    getViewport()->getHorizontalScrollBar().setLookAndFeel(nullptr);
}

void TreeView::ApplyLuaLook(lua_State* L, int index)
{
    if (lua_istable(L, index))
        ApplyLook(ReadTreeViewLook(L, index));
}

void TreeView::ApplyLook(const TreeViewLook& newLook)
{
    // Copied into the same member, because SetRoot hands the rows a reference to it.
    look = newLook;
    scrollBarColour = look.scrollBarColor;
    setColour(backgroundColourId, juce::Colour(look.backgroundColor));
    setColour(selectedItemBackgroundColourId, juce::Colour(look.selectionColor));
    getViewport()->getVerticalScrollBar().setLookAndFeel(&scrollBarLook);
    getViewport()->getHorizontalScrollBar().setLookAndFeel(&scrollBarLook);
    getViewport()->setScrollBarThickness(look.scrollBarWidth);
    repaint();
}

void TreeView::SetTreeViewCallback(lua_State* L, int index)
{
    // Cleared first, so that a value other than a function leaves no callback, and SendEvent stops
    // at the null state.
    callback = {};
    lock = nullptr;
    if (!lua_isfunction(L, index))
        return;
    callback = LuaIntf::LuaRef(L, index);
    lock = LuaGetLock(L);
    if (lock == nullptr)
        kx4::os::LogText(
            "TreeView::SetTreeViewCallback: missing GlobalLuaLock in Lua state. Expect unexpected behaviour.\n");
}

void TreeView::SetRoot(const std::shared_ptr<ItemImp>& item, bool rootVisible)
{
    if (item)
    {
        std::unordered_map<const ItemImp*, int> heights;
        // Throws before anything has changed, which leaves the old tree in place.
        CheckDepth(*item, 0, heights);
    }
    const juce::ScopedValueSetter<int> building(buildingRows, buildingRows + 1);
    setRootItemVisible(rootVisible);
    auto newRoot = item ? std::make_unique<CustomTreeViewItem>(item, look, true) : nullptr;
    // The view moves to the new root while the old one is still alive. After the swap newRoot
    // holds the old rows, which Retire frees or keeps.
    setRootItem(newRoot.get());
    std::swap(root, newRoot);
    Retire(std::move(newRoot));
}

void TreeView::RebuildSubItems(const std::shared_ptr<ItemImp>& record)
{
    if (!record)
        return;
    std::unordered_map<const ItemImp*, int> heights;
    CheckDepth(*record, 0, heights);
    // A record shared by several parents has several rows, and all of them need the new sub-rows.
    // None lies below another, since records cannot form cycles, so clearing one leaves the others
    // valid.
    std::vector<CustomTreeViewItem*> rows;
    ForEachRow(root.get(), [&](CustomTreeViewItem& row) {
        if (row.GetRecord() == record)
            rows.push_back(&row);
        return true;
    });
    // The scripts hear of a selection that goes with the old rows; their handlers may rebuild the tree.
    const auto generation = getStructureGeneration();
    for (auto* row : rows)
        for (int i = 0; i < row->getNumSubItems() && generation == getStructureGeneration(); ++i)
            ForEachRow(row->getSubItem(i), [&](CustomTreeViewItem& below) {
                if (below.isSelected())
                    below.setSelected(false, false);
                return generation == getStructureGeneration();
            });
    // A handler has changed the rows meanwhile, so the collected pointers may be stale and its
    // result stands.
    if (generation != getStructureGeneration())
        return;

    const juce::ScopedValueSetter<int> building(buildingRows, buildingRows + 1);
    for (auto* row : rows)
    {
        while (row->getNumSubItems() > 0)
        {
            const int last = row->getNumSubItems() - 1;
            auto* old = static_cast<CustomTreeViewItem*>(row->getSubItem(last));
            // The row is removed without being deleted, and the unique_ptr below takes it over.
            row->removeSubItem(last, false);
            Retire(std::unique_ptr<CustomTreeViewItem>(old));
        }
        row->AddSubRows(record->sub);
    }
    RefreshContents();
}

void TreeView::Retire(std::unique_ptr<CustomTreeViewItem> rows)
{
    // A callback may be running on one of the old rows, and the mouse or key handler that sent it goes on with
    // them afterwards: keep them until the message loop's next turn. They have no view now and send nothing.
    if (eventDepth == 0 || rows == nullptr)
        return;
    retiredRows.push_back(std::move(rows));
    // The view may be gone by then, hence the SafePointer. If a handler runs a message loop of its
    // own, eventDepth is still above zero and the rows wait for a later clearing or the
    // destructor.
    juce::MessageManager::callAsync([view = juce::Component::SafePointer<TreeView>(this)] {
        if (view != nullptr && view->eventDepth == 0)
            view->retiredRows.clear();
    });
}

void TreeView::RefreshContents()
{
    if (root != nullptr)
        root->treeHasChanged();
    recalculateIfNeeded();
    repaint();
}

std::shared_ptr<TreeView::ItemImp> TreeView::GetSelectedItem() const
{
    if (auto* item = dynamic_cast<CustomTreeViewItem*>(getSelectedItem(0)))
        return item->GetRecord();
    return nullptr;
}

// Gives the first match from the top when several rows carry the same data. Empty data finds
// nothing, because it is also what a record holds by default.
CustomTreeViewItem* TreeView::FindWithData(const std::string& data) const
{
    CustomTreeViewItem* found = nullptr;
    if (data.empty())
        return nullptr;
    ForEachRow(root.get(), [&](CustomTreeViewItem& row) {
        if (row.GetRecord()->data == data)
            found = &row;
        return found == nullptr;
    });
    return found;
}

void TreeView::SelectItemWithData(const std::string& data, bool reveal, bool clearIfMissing)
{
    auto* found = FindWithData(data);
    if (found == nullptr)
    {
        if (clearIfMissing)
            ClearSelection();
        return;
    }
    // A title row cannot be selected, so the selection stays as it is, but the row can still be
    // revealed.
    if (found->canBeSelected())
    {
        const auto generation = getStructureGeneration();
        ForEachRow(root.get(), [&](CustomTreeViewItem& row) {
            // Deselected one by one, leaving the wanted row alone, so a row that is already
            // selected does not flicker off and on in the callback's view.
            if (&row != found && row.isSelected())
                row.setSelected(false, false);
            return generation == getStructureGeneration();
        });
        if (generation != getStructureGeneration())
            return; // a callback rebuilt the tree
        found->setSelected(true, false, juce::dontSendNotification);
    }
    if (reveal)
    {
        const auto generation = getStructureGeneration();
        for (auto* parent = found->getParentItem(); parent != nullptr; parent = parent->getParentItem())
        {
            if (!parent->isOpen())
                parent->setOpen(true);
            if (generation != getStructureGeneration())
                return; // opening told the scripts, and their handler rebuilt rows: these may be gone
        }
        // Scrolls last, since the row only has a visible place once all its parents are open.
        scrollToKeepItemVisible(found);
    }
}

void TreeView::CheckItemWithData(const std::string& data)
{
    if (auto* found = FindWithData(data))
    {
        found->GetRecord()->isChecked = true;
        found->repaintItem();
    }
}

// Reaches only records that have a row in the tree at present.
void TreeView::UncheckAllItems()
{
    ForEachRow(root.get(), [](CustomTreeViewItem& row) {
        if (row.GetRecord()->isChecked)
        {
            row.GetRecord()->isChecked = false;
            row.repaintItem();
        }
        return true;
    });
}

void TreeView::ClearSelection()
{
    clearSelectedItems();
}

juce::Point<int> TreeView::GetContentsSize() const
{
    if (auto* content = getViewport()->getViewedComponent())
        return {content->getWidth(), content->getHeight()};
    return {};
}

void TreeView::SendEvent(const char* name, const std::shared_ptr<ItemImp>& record,
                         const std::function<int(lua_State*)>& pushExtras)
{
    lua_State* L = callback.state();
    if (L == nullptr)
        return;
    // Raised before the lock is taken and lowered after it is released, so rows replaced at any
    // time during the call are retired, not freed.
    ++eventDepth;
    {
        ui::OptionalLuaLock held(lock);
        const int top = lua_gettop(L);
        callback.push(L);
        if (lua_isfunction(L, -1))
        {
            lua_pushstring(L, name);
            LuaIntf::push(L, record);
            const int extras = pushExtras ? pushExtras(L) : 0;
            // The name and the record make two arguments; "PopupMenu" with its x and y makes four.
            if (lua_pcall(L, 2 + extras, 0, 0) != 0)
            {
                lastCallbackError = LuaIntf::LuaException::popFrom(L).what();
                if (scriptCallDepth > 0)
                {
                    // Only the first error is kept for the script; later ones still update
                    // lastCallbackError.
                    if (pendingError.empty())
                        pendingError = lastCallbackError;
                }
                else
                    ORX_LOG("error in the callback for \"%s\": %s", name, lastCallbackError.c_str());
            }
        }
        // Restores the stack on every path, including when the callback is not a function.
        lua_settop(L, top);
    }
    --eventDepth;
}

void TreeView::ThrowPendingError()
{
    // Inside nested script calls the error waits until the outermost one has finished.
    if (pendingError.empty() || scriptCallDepth > 0)
        return;
    std::string message;
    // Emptied before the throw, so the same error is not raised again by the next call.
    std::swap(message, pendingError);
    throw LuaIntf::LuaException(message);
}

} // namespace orx
