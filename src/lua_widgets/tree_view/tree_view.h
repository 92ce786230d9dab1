#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "gui/look/scroll_bar_look.h"
#include "lua_widgets/tree_view/orx_tree_view.h"
#include "lua_widgets/tree_view/tree_view_look.h"
#include "platform/luaintf/LuaRef.h"

namespace orx
{

class CustomTreeViewItem;

/** The tree list the editor scripts show (a browser of sections and entries). Its rows are built from records the
    scripts own (ItemImp) and draw themselves from a TreeViewLook; user actions reach one Lua callback as named
    events: "ItemClicked", "PopupMenu" (x, y), "ItemSelectionChanged" (bool), "DragStarted", "DoItemAction",
    "ItemOpennessChanged" (isNowOpen: a container row opened or closed by a click, a key or a script's call, never
    while rows are being built). Callbacks ignore the events they do not know.

    A container may start with no sub-records and get them when it opens: the callback fills the record's `sub` on
    "ItemOpennessChanged" and calls RebuildSubItems (the rows of a big file tree are made only where it is opened).

    Events run under the instance's Lua lock. An error in the callback never leaves a mouse or key handler: it is
    printed and the tree stays as it was. When a script's own call (ClearSelection, SelectItemWithData) sends the
    event, the error is raised to that script once the call has finished its work. Rows that a callback replaces
    (SetRoot or RebuildSubItems from inside an event) are kept alive until the event is over and get no further
    events.

    Message thread only. */
class TreeView : public juce::OrxTreeView
{
public:
    /** One row record, shared between Lua and the rows built from it. */
    struct ItemImp
    {
        std::string text;
        std::string data;
        bool isContainer = false;
        bool isTitle = false;
        std::vector<std::shared_ptr<ItemImp>> sub;
        bool initialOpen = true;
        bool initialSelected = false;
        bool isChecked = false;
        bool needsEllipsisCircle = false;
    };

    /** Records nested deeper than this are refused: building rows recurses once per level. */
    static constexpr int kMaxDepth = 200;

    explicit TreeView(const TreeViewLook& look = {});
    ~TreeView() override;

    /** Declares `VoltariumTreeViewItem` and `VoltariumTreeView` (a `Component`) in the global table `moduleName`,
        which must already hold the `Component` class. */
    static void AddLuaBinding(lua_State* L, const char* moduleName);

    /** Reads the Lua table at `index` as a look and applies it; any other value leaves the look as it is. */
    void ApplyLuaLook(lua_State* L, int index);
    void ApplyLook(const TreeViewLook& look);
    const TreeViewLook& GetLook() const noexcept { return look; }

    /** A function at `index` becomes the callback (and the state's Lua lock is taken); anything else clears it. */
    void SetTreeViewCallback(lua_State* L, int index);
    bool HasCallback() const noexcept { return callback.isValid(); }

    /** Builds all rows from `item` and shows them; the old rows go. Throws std::runtime_error for records nested
        deeper than kMaxDepth, leaving the tree as it was. */
    void SetRoot(const std::shared_ptr<ItemImp>& item, bool rootVisible);
    /** Builds the rows under every row of `record` again from its `sub` as it is now; the old ones go (a selected
        one is deselected first, with its event). Throws std::runtime_error, changing nothing, for sub-records
        nested deeper than kMaxDepth below it. */
    void RebuildSubItems(const std::shared_ptr<ItemImp>& record);
    /** True while rows are being built: they send no events, their openness and selection being the records'. */
    bool IsBuildingRows() const noexcept { return buildingRows > 0; }
    void RefreshContents();
    std::shared_ptr<ItemImp> GetSelectedItem() const;
    void SelectItemWithData(const std::string& data, bool reveal, bool clearIfMissing);
    void CheckItemWithData(const std::string& data);
    void UncheckAllItems();
    void ClearSelection();
    juce::Point<int> GetContentsSize() const;

    /** Sends one event to the callback. Extra arguments are pushed by `pushExtras`, which returns their count. */
    void SendEvent(const char* name, const std::shared_ptr<ItemImp>& record,
                   const std::function<int(lua_State*)>& pushExtras = {});

    /** Runs a script's call that may send events; a callback error it met is thrown afterwards as LuaException. */
    template <class F>
    void RunScriptCall(F&& call);

    /** The error text of the last failed callback event (for tests and diagnostics). */
    const std::string& GetLastCallbackError() const noexcept { return lastCallbackError; }

private:
    CustomTreeViewItem* FindWithData(const std::string& data) const;
    void ThrowPendingError();
    /** Keeps rows taken out while an event runs (its handler may still be on one) until the event is over. */
    void Retire(std::unique_ptr<CustomTreeViewItem> rows);

    TreeViewLook look;
    std::uint32_t scrollBarColour = 0;
    ScrollBarLook scrollBarLook;
    // Kept on the state's main thread, and empty once that state is closed.
    LuaIntf::LuaRef callback;
    MutexHandle lock = nullptr;
    std::unique_ptr<CustomTreeViewItem> root;
    // Rows replaced while an event ran; freed once no event is running.
    std::vector<std::unique_ptr<CustomTreeViewItem>> retiredRows;
    int eventDepth = 0;
    int buildingRows = 0;
    int scriptCallDepth = 0;
    std::string pendingError;
    std::string lastCallbackError;
};

template <class F>
void TreeView::RunScriptCall(F&& call)
{
    {
        const juce::ScopedValueSetter<int> depth(scriptCallDepth, scriptCallDepth + 1);
        call();
    }
    ThrowPendingError();
}

/** A row built from a record: text, font and colours are taken from the look when built; the flags isContainer,
    isTitle (selectability), isChecked and needsEllipsisCircle are read live from the record. */
class CustomTreeViewItem : public juce::OrxTreeViewItem
{
public:
    CustomTreeViewItem(std::shared_ptr<TreeView::ItemImp> record, const TreeViewLook& look, bool isFirst);

    const std::shared_ptr<TreeView::ItemImp>& GetRecord() const noexcept { return record; }
    const juce::String& GetText() const noexcept { return text; }
    /** The spacing above a later section title, 0 for other rows. */
    int SpacingAbove() const noexcept;

    bool mightContainSubItems() override { return record->isContainer; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override;
    bool canBeSelected() const override { return !record->isTitle; }
    juce::Component* createItemComponent() override { return nullptr; }
    void paintItem(juce::Graphics& g, int width, int height) override;
    void paintOpenCloseButton(juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool) override {}
    void itemClicked(const juce::MouseEvent& e, bool selectedByThisClick) override;
    void itemDoubleClicked(const juce::MouseEvent& e) override;
    bool DoItemAction() override;
    void itemSelectionChanged(bool isNowSelected) override;
    void itemOpennessChanged(bool isNowOpen) override;
    juce::var getDragSourceDescription() override;

    /** Adds a row for each record of `sub` (empty slots skipped). */
    void AddSubRows(const std::vector<std::shared_ptr<TreeView::ItemImp>>& sub);

private:
    void Send(const char* name, const std::function<int(lua_State*)>& pushExtras = {});
    juce::Rectangle<int> RowRectangle() const;
    juce::Rectangle<float> EllipsisCircleArea() const;
    void PaintEllipsisCircle(juce::Graphics& g);

    std::shared_ptr<TreeView::ItemImp> record;
    juce::String text;
    const TreeViewLook* look;
    const juce::Font* font;
    juce::Colour textColour, selectedTextColour;
    bool isFirst;
};

} // namespace orx
