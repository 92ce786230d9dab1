/*
 * Checks what Lua scripts see and cause when they build records, hang them into a tree view and
 * call its methods. Each test runs script chunks with Run(), which gives an empty string on
 * success and the error's text otherwise, reads values back with Eval(), and compares them with
 * the rows and look of the native `view`. Callbacks set to `record` write a log; TakeLog() returns
 * it and starts it afresh, so each expected log covers just the steps since the last take. Most
 * tests therefore depend on the order of their steps.
 */
#include <gtest/gtest.h>

#include "tree_view_fixture.h"

namespace orx::ui
{
namespace
{

class TreeViewBindingTest : public testing::TreeViewFixture
{
};

TEST_F(TreeViewBindingTest, NewRecordsHaveTheDefaultsAndSubReadsBackAsANewArray)
{
    EXPECT_EQ(Eval("platformGUI.VoltariumTreeViewItem(1, 2).initialOpen"), "true");
    EXPECT_EQ(Eval("#platformGUI.VoltariumTreeViewItem().text"), "0");
    MakeView();
    // Reading `sub` builds another Lua array each time, so `s` differs from a second read although
    // it holds the same records: 2 entries, x, y, and true for "not equal".
    ASSERT_EQ(Run("p = tv:NewItem() p.sub = {item('x'), item('y')} s = p.sub"), "");
    EXPECT_EQ(Eval("#s .. s[1].data .. s[2].data .. tostring(s ~= p.sub)"), "2xytrue");
    // The flags follow Lua's truth: 1 reads back as true and nil as false, with no type error.
    ASSERT_EQ(Run("p.isContainer = 1 p.isTitle = nil p.data = 42"), "");
    EXPECT_EQ(Eval("tostring(p.isContainer) .. tostring(p.isTitle) .. p.data"), "truefalse42");
    // Assigning nil empties the list; `sub` still reads as an array, of length 0.
    ASSERT_EQ(Run("p.sub = nil"), "");
    EXPECT_EQ(Eval("#p.sub"), "0");
}

TEST_F(TreeViewBindingTest, SubRefusesWhatIsNotAListOfRecords)
{
    // The third case passes a userdata of another type, so being userdata is not enough. The last
    // two close a ring, directly and over c: p would hold c, which already holds p.
    const struct
    {
        const char* assignment;
        const char* error;
    } cases[] = {
        {"p.sub = {item('a'), 'b'}", "expect userdata, got string"},
        {"p.sub = 5", "attempt to get length of a number value"},
        {"p.sub = {component}", "VoltariumTreeViewItem"},
        {"p.sub = {p}", "cannot contain itself"},
        {"c = item('c', {sub = {item('d'), p}}) p.sub = {c}", "cannot contain itself"},
    };
    juce::Component component;
    LuaIntf::push(L, &component);
    lua_setglobal(L, "component");
    for (const auto& c : cases)
    {
        // A fresh p with one known child for each case, so no case sees what the one before it
        // left.
        ASSERT_EQ(Run("p = item('p') old = item('old') p.sub = {old}"), "");
        EXPECT_NE(Run(c.assignment).find(c.error), std::string::npos) << c.assignment;
        // A refused assignment changes nothing, even when its first entry was a good record, as
        // item('a') is in the first case.
        EXPECT_EQ(Eval("#p.sub .. p.sub[1].data"), "1old") << c.assignment;
    }
}

TEST_F(TreeViewBindingTest, RecordsNestedTooDeeplyAreRefusedAndTheTreeStays)
{
    MakeView();
    ASSERT_EQ(Run("ok = item('ok') tv:SetRoot(ok, true)"), "");
    // Builds 301 records in a chain by adding one below the deepest each time. Making the chain is
    // allowed; it is SetRoot() that refuses it.
    ASSERT_EQ(Run("deep = item('0', {isContainer = true}) local at = deep "
                  "for i = 1, 300 do local n = item(tostring(i), {isContainer = true}) at.sub = {n} at = n end"),
              "");
    EXPECT_NE(Run("tv:SetRoot(deep, true)").find("nested deeper than"), std::string::npos);
    EXPECT_EQ(Eval("tv:GetSelectedItem()"), "nil");
    // The one row is still that of `ok`: the depth is checked before the old tree is given up.
    EXPECT_EQ(view->getNumRowsInTree(), 1);
}

TEST_F(TreeViewBindingTest, LookTableKeepsItsSpecifiedOddities)
{
    // A title's case: upper case whenever the key is there, false included; own case without the key.
    ASSERT_EQ(Run("t = item('Drums', {isTitle = true})"), "");
    // No look at all (nil) is not the same as an empty table: the first gives upper case, the
    // second leaves the title as written.
    for (const auto& [look, text] : {std::pair{"{}", "Drums"}, std::pair{"{titleIsUpperCase = false}", "DRUMS"},
                                     std::pair{"nil", "DRUMS"}})
    {
        MakeView(look);
        ASSERT_EQ(Run("tv:SetRoot(t, true)"), "");
        EXPECT_EQ(static_cast<CustomTreeViewItem*>(view->getRootItem())->GetText(), juce::String(text)) << look;
    }
    // The selected title colour alone is ARGB; every other colour is RGBA.
    MakeView("{titleTextSelectedColor = 0xff0000ff, itemTextSelectedColor = 0xff0000ff, backgroundColor = -1, "
             "itemHeight = 'tall', scrollBarWidth = 7}");
    // The same number read both ways: as ARGB 0xff0000ff is opaque blue and stays as it is; as
    // RGBA it is opaque red, which is 0xffff0000 in ARGB.
    EXPECT_EQ(view->GetLook().titleTextSelectedColor, 0xff0000ffu);
    EXPECT_EQ(view->GetLook().itemTextSelectedColor, 0xffff0000u);
    // A height that is not a number raises no error; the view uses 18.
    EXPECT_EQ(view->GetLook().itemHeight, 18);
    // -1 has all 32 bits set, which is opaque white in either byte order.
    EXPECT_EQ(view->findColour(juce::OrxTreeView::backgroundColourId), juce::Colours::white);
    EXPECT_EQ(view->getViewport()->getScrollBarThickness(), 7);
}

TEST_F(TreeViewBindingTest, LaterSectionTitlesGetTheirSpacingAndHiddenRootsOpenTheirChildren)
{
    MakeView();
    view->setBounds(0, 0, 200, 100);
    // The root is closed and not shown (the `false` of SetRoot), yet its four children must be
    // rows, since a hidden root gives the user nothing to open.
    ASSERT_EQ(Run(R"(
        root = item('root', {isContainer = true, initialOpen = false})
        root.sub = {item('A', {isTitle = true, isContainer = true}), item('B', {isTitle = true, isContainer = true}),
                    item('C', {isTitle = true}), item('D', {isContainer = true})}
        tv:SetRoot(root, false))"),
              "");
    // The tree lays its rows out lazily; the positions read below need this done first.
    view->recalculateIfNeeded();
    ASSERT_EQ(view->getNumRowsInTree(), 4);
    // Only B gets the doubled height: A is a section title but the first row, C is a title without
    // being a container, and D is a container without being a title.
    const int heights[] = {18, 36, 18, 18};
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(view->getItemOnRow(row)->getItemPosition(false).getHeight(), heights[row]) << row;
        EXPECT_EQ(view->getItemOnRow(row)->getItemPosition(false).getX(), 0);
    }
    // The sum of the row heights: 18 + 36 + 18 + 18 = 90.
    EXPECT_EQ(Eval("select(2, tv:GetContentsSize())"), "90");
    EXPECT_EQ(Eval("select(1, tv:GetContentsSize()) >= 200"), "true");
}

TEST_F(TreeViewBindingTest, ScriptCallsSelectCheckAndScroll)
{
    MakeView();
    // Forty pixels show little more than two rows of 18, so the fourth row can be reached only by
    // scrolling.
    view->setBounds(0, 0, 200, 40);
    EXPECT_EQ(Eval("select(1, tv:GetContentsSize()) .. ',' .. select(2, tv:GetContentsSize())"), "0,0");
    ASSERT_EQ(Run(R"(
        closed = item('closed', {isContainer = true, initialOpen = false})
        closed.sub = {item('deep')}
        root = item('root', {isContainer = true})
        root.sub = {item('a', {initialSelected = true}), item('t', {isTitle = true}), closed}
        tv:SetRoot(root, false)
        tv:SetTreeViewCallback(record))"),
              "");
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "a");
    ASSERT_EQ(Run("tv:SelectItemWithData('deep', true, false)"), "");
    // The script's own selection of "deep" is not in the log; what it brings about is: "a" losing
    // its selection and the container opening.
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a false; ItemOpennessChanged closed true");
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "deep");
    // With the root hidden the rows are a, t, closed, deep, so "deep" is row 3.
    EXPECT_TRUE(view->getItemOnRow(3) != nullptr); // the closed container was opened to reveal it
    EXPECT_GT(view->getScrollY(), 0);
    // A title cannot be selected: finding one changes nothing.
    ASSERT_EQ(Run("tv:SelectItemWithData('t', false, true)"), "");
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "deep");
    ASSERT_EQ(Run("tv:SelectItemWithData('', true, true)"), "");
    // The log was last taken before the call for the title, so this single entry also shows that
    // the title's call reported nothing.
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged deep false");
    EXPECT_EQ(Eval("tv:GetSelectedItem()"), "nil");

    // The marks are written into the records themselves: they are read back through `sub`, whose
    // arrays are new but whose records are shared with the tree.
    ASSERT_EQ(Run("tv:CheckItemWithData('a') tv:CheckItemWithData('deep')"), "");
    EXPECT_EQ(Eval("tostring(root.sub[1].isChecked) .. tostring(closed.sub[1].isChecked)"), "truetrue");
    ASSERT_EQ(Run("tv:UncheckAllItems()"), "");
    EXPECT_EQ(Eval("tostring(root.sub[1].isChecked) .. tostring(closed.sub[1].isChecked)"), "falsefalse");

    // Four rows of 18 make 72 in a view of 40, so an offset of 10 is within the range and is kept
    // as given.
    ASSERT_EQ(Run("tv:ScrollToTop() tv:SetScrollY(10)"), "");
    EXPECT_EQ(Eval("tv:GetScrollX() .. ',' .. tv:GetScrollY()"), "0,10");
    EXPECT_NE(Run("tv:SetScrollY('down')").find("number expected, got string"), std::string::npos);

    // A native component that is a tree view reaches Lua as one; Component methods apply to it.
    LuaIntf::push(L, static_cast<juce::Component*>(view.getComponent()));
    lua_setglobal(L, "asComponent");
    EXPECT_EQ(Eval("asComponent.GetScrollY ~= nil and asComponent.SetBounds ~= nil"), "true");
    ASSERT_EQ(Run("tv:SetBounds(5, 6, 150, 80) tv:SetTreeViewCallback(nil) tv:ClearSelection()"), "");
    EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(5, 6, 150, 80));
    EXPECT_EQ(TakeLog(), "");
}

// A folder that gets its rows when it opens, as a file browser fills one: nothing is said while rows are built, an
// opening by key or by the program is said, the rows under the record follow its sub as it is now (a selection among
// the old ones is said to go), a row may rebuild its own parent from its event, and any depth opens one level at a
// time while a single rebuild deeper than the limit is refused.
TEST_F(TreeViewBindingTest, AContainerFilledWhenItOpens)
{
    MakeView();
    view->setBounds(0, 0, 200, 100);
    // onEvent fills a container the first time it opens, when its sub is still empty: "d7" gets
    // one closed child "d8", any other name gets x and y. For the action on z it replaces the
    // children of `folder`. It records before it acts, so an event stands in the log ahead of
    // those its rebuild causes.
    ASSERT_EQ(Run(R"(
        function lazy(data) return item(data, {isContainer = true, initialOpen = false}) end
        function onEvent(event, it, ...)
          record(event, it, ...)
          if event == 'ItemOpennessChanged' and select(1, ...) and #it.sub == 0 then
            local level = tonumber(it.data:match('^d(%d+)$'))
            it.sub = level and {lazy('d' .. (level + 1))} or {item('x'), item('y')}
            tv:RebuildSubItems(it)
          elseif event == 'DoItemAction' and it.data == 'z' then
            folder.sub = {item('w')}
            tv:RebuildSubItems(folder)
          end
        end
        tv:SetTreeViewCallback(onEvent)
        folder = lazy('folder')
        root = item('root', {isContainer = true})
        root.sub = {item('t', {isTitle = true, isContainer = true, sub = {item('a')}}), folder, lazy('d1')}
        tv:SetRoot(root, false))"),
              "");
    EXPECT_EQ(TakeLog(), "") << "nothing is said while the rows are built";
    // The rows are t, a, folder and d1; t starts open, while the two lazy ones start closed.
    EXPECT_EQ(view->getNumRowsInTree(), 4);

    ASSERT_EQ(Run("tv:SelectItemWithData('folder', false, false)"), "");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(TakeLog(), "ItemOpennessChanged folder true");
    // The callback ran inside the key press, so x and y are already there: 4 + 2 rows, with x at
    // row 3.
    EXPECT_EQ(view->getNumRowsInTree(), 6);
    EXPECT_EQ(static_cast<CustomTreeViewItem*>(view->getItemOnRow(3))->GetText(), "x");

    ASSERT_EQ(Run("tv:SelectItemWithData('x', false, false)"), "");
    // Drops the entries of the selection just made, so the next log holds the rebuild's alone.
    TakeLog();
    ASSERT_EQ(Run("folder.sub = {item('z')} tv:RebuildSubItems(folder)"), "");
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged x false");
    // x and y made way for z: t, a, folder, z, d1.
    EXPECT_EQ(view->getNumRowsInTree(), 5);
    EXPECT_EQ(Eval("tv:GetSelectedItem()"), "nil");

    // Return on z: its action rebuilds the folder z is in, while the key's handler is still on z's row.
    ASSERT_EQ(Run("tv:SelectItemWithData('z', false, false)"), "");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(TakeLog(), "DoItemAction z; ItemSelectionChanged z false");
    EXPECT_EQ(static_cast<CustomTreeViewItem*>(view->getItemOnRow(3))->GetText(), "w");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20); // the old rows go now

    // Three hundred levels, each filled as it opens.
    for (int level = 1; level <= 300; ++level)
        view->getItemOnRow(view->getNumRowsInTree() - 1)->setOpen(true);
    // The rows t, a, folder and w, then d1 to d301.
    EXPECT_EQ(view->getNumRowsInTree(), 4 + 301);
    EXPECT_EQ(static_cast<CustomTreeViewItem*>(view->getItemOnRow(view->getNumRowsInTree() - 1))->GetText(), "d301");

    // One rebuild of more levels than the limit is refused, and the rows stay.
    EXPECT_NE(Run("local top = item('c0', {isContainer = true}) local c = top\n"
                  "for i = 1, 201 do local n = item('c' .. i, {isContainer = true}) c.sub = {n} c = n end\n"
                  "folder.sub = {top} tv:RebuildSubItems(folder)")
                  .find("nested deeper than 200 levels"),
              std::string::npos);
    EXPECT_EQ(static_cast<CustomTreeViewItem*>(view->getItemOnRow(3))->GetText(), "w");
}

TEST_F(TreeViewBindingTest, ACallbackErrorInAScriptCallReachesThatScriptAfterTheCallHasDoneItsWork)
{
    MakeView();
    // Multiple selection is switched on before SetRoot() so that both rows marked initialSelected
    // are selected. The callback records first and raises its error afterwards, so the log shows
    // the events that failed too.
    ASSERT_EQ(Run(R"(
        root = item('root', {isContainer = true})
        root.sub = {item('a', {initialSelected = true}), item('b', {initialSelected = true})}
        tv:SetMultiSelectEnabled(true)
        tv:SetRoot(root, false)
        tv:SetTreeViewCallback(function(event, it, ...) record(event, it, ...) error('broken ' .. it.data) end))"),
              "");
    // The error names a, yet the log below also has b: a failing callback does not stop the
    // remaining events, and the script hears of it once the selection is cleared.
    EXPECT_NE(Run("tv:ClearSelection()").find("broken a"), std::string::npos);
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a false; ItemSelectionChanged b false");
    EXPECT_EQ(Eval("tv:GetSelectedItem()"), "nil");
    // The view still works after the error, with another callback in place.
    ASSERT_EQ(Run("tv:SetTreeViewCallback(record) tv:SelectItemWithData('b', false, false)"), "");
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "b");
}

TEST_F(TreeViewBindingTest, TheCallbackOutlivesTheCoroutineThatSetItAndEndsWithItsState)
{
    MakeView();
    // The coroutine that set the callback is dropped and collected, so a callback tied to that
    // coroutine's Lua thread would be left without it.
    ASSERT_EQ(Run(R"(
        root = item('root', {isContainer = true})
        root.sub = {item('a', {initialSelected = true}), item('b')}
        tv:SetRoot(root, false)
        local setter = coroutine.create(function() tv:SetTreeViewCallback(record) end)
        coroutine.resume(setter)
        setter = nil
        collectgarbage())"),
              "");
    ASSERT_EQ(Run("tv:SelectItemWithData('b', false, false)"), "");
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a false");

    // The view goes with the editor its script ran for, before the state is closed.
    CloseState();
    // The state is closed already; clearing both members keeps the tear-down from using them
    // again.
    L = nullptr;
    lock = nullptr;
    EXPECT_EQ(view.getComponent(), nullptr);
}

} // namespace
} // namespace orx::ui
