// The keys and the selection as a person meets them: a click on a row through the X server, then keys typed on its
// keyboard, in a list long enough to scroll.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pointer.h"
#include "tree_view_fixture.h"

namespace orx::ui
{
namespace
{

using tree_view_test::Pointer;
using Key = Pointer::Key;

const juce::ModifierKeys kNone{};
const juce::ModifierKeys kShift{juce::ModifierKeys::shiftModifier};
const juce::ModifierKeys kCtrl{juce::ModifierKeys::ctrlModifier};

// A patch list with a heading (a section title) at either end, neither selectable, in a view of seven 18-pixel rows
// (the list scrolls). Root hidden: Top 0, p1 18, p2 36, F 54 (closed: f1, f2), p3 72 ... p8 162, End 180. Root shown,
// every row is one lower and the root is row 0.
constexpr const char* kTree = R"(
    function makeRoot()
      local root = item('root', {isContainer = true})
      local folder = item('F', {isContainer = true, initialOpen = false})
      folder.sub = {item('f1'), item('f2')}
      local top = item('Top', {isTitle = true, isContainer = true})
      top.sub = {item('p1'), item('p2'), folder, item('p3'), item('p4'), item('p5'), item('p6'), item('p7'),
                 item('p8')}
      root.sub = {top, item('End', {isTitle = true})}
      return root
    end)";

// A key typed, with the modifier keys held for it.
struct Press
{
    Key key;
    juce::ModifierKeys mods = {};
};

struct KeyCase
{
    const char* name;
    bool rootShown = false;
    bool multiSelect = false;
    bool folderOpen = false;                 // F open before the clicks
    std::vector<const char*> clicks = {};    // rows clicked, in order; the first plain, the others with `clickMods`
    juce::ModifierKeys clickMods = {};
    bool closeFolderAfterFirstClick = false; // F closed by the program, hiding a selection inside it
    bool selectionClearedAfterClicks = false; // by the program: the view keeps the focus, nothing is selected
    std::vector<Press> keys = {};
    const char* selected = "";               // data of the selected rows in order, joined by spaces
    int scrollY = 0;
    int rows = -1;                           // rows shown afterwards (-1: not checked)
    std::optional<std::string> log = {};     // the events of the clicks and keys (not checked when absent)
};

class TreeViewKeysTest : public testing::TreeViewFixture
{
protected:
    void SetUp() override
    {
        if (!pointer.IsAvailable())
            GTEST_SKIP() << "no X display";
        MakeView("{interSectionSpacing = 0}");
        ASSERT_EQ(Run(kTree), "");
        ASSERT_EQ(Run("tv:SetRoot(makeRoot(), false)\ntv:SetTreeViewCallback(record)"), "");
        Pointer::Show(*view, {100, 100, 240, 7 * 18});
    }

    juce::OrxTreeViewItem* Row(const std::string& data) const
    {
        for (int i = 0; auto* item = view->getItemOnRow(i); ++i)
            if (static_cast<CustomTreeViewItem*>(item)->GetRecord()->data == data)
                return item;
        return nullptr;
    }

    // A point in the middle of the row's height on the screen. Clicks in turn go left and right on their rows:
    // two on one row would otherwise wait out the double-click time.
    juce::Point<int> At(const std::string& data)
    {
        auto* item = Row(data);
        EXPECT_NE(item, nullptr) << data << " is no row on screen";
        leftHalf = !leftHalf;
        return item == nullptr ? juce::Point<int>()
                               : item->getItemPosition(true).getPosition() + view->getScreenPosition()
                                     + juce::Point<int>(leftHalf ? 50 : 160, 9);
    }

    std::string Selected() const
    {
        std::string names;
        for (int i = 0; auto* item = view->getSelectedItem(i); ++i)
            names += (names.empty() ? "" : " ") + static_cast<CustomTreeViewItem*>(item)->GetRecord()->data;
        return names;
    }

    void Try(const KeyCase& c)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(std::string("tv:SetMultiSelectEnabled(") + (c.multiSelect ? "true" : "false")
                                                + ")\ntv:SetRoot(makeRoot(), " + (c.rootShown ? "true" : "false")
                                                + ")\ntv:ScrollToTop()"),
                  "");
        auto* folder = Row("F");
        ASSERT_NE(folder, nullptr);
        folder->setOpen(c.folderOpen);
        TakeLog();
        for (size_t i = 0; i < c.clicks.size(); ++i)
        {
            pointer.Click(At(c.clicks[i]), Pointer::kLeft, 1, i == 0 ? kNone : c.clickMods);
            if (i == 0 && c.closeFolderAfterFirstClick)
            {
                pointer.Sync();
                folder->setOpen(false);
            }
        }
        pointer.Sync();
        if (c.selectionClearedAfterClicks)
            view->clearSelectedItems();
        for (const auto& [key, mods] : c.keys)
            pointer.Type(key, mods);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(view->getScrollY(), c.scrollY);
        if (c.rows >= 0)
        {
            EXPECT_EQ(view->getNumRowsInTree(), c.rows);
        }
        if (c.log)
        {
            EXPECT_EQ(TakeLog(), *c.log);
        }
    }

    Pointer pointer;
    bool leftHalf = false;
};

// Every key after a click on a row: the keys reach the tree, not the scroll bars of its viewport. Root hidden, the
// list starts and ends with a heading; the view shows 126 of its 198 pixels (216 with the root shown).
TEST_F(TreeViewKeysTest, KeysAfterAClickMoveTheSelection)
{
    const Key up = Key::up, down = Key::down, left = Key::left, right = Key::right, home = Key::home,
              end = Key::end;
    const KeyCase cases[] = {
        {.name = "Down", .clicks = {"p1"}, .keys = {{down}}, .selected = "p2"},
        {.name = "Down three times", .clicks = {"p1"}, .keys = {{down}, {down}, {down}}, .selected = "p3"},
        {.name = "Up", .clicks = {"p2"}, .keys = {{up}}, .selected = "p1"},
        {.name = "Up onto the heading: nothing", .clicks = {"p1"}, .keys = {{up}}, .selected = "p1"},
        {.name = "Down to the last selectable row scrolls it in", .clicks = {"p4"},
         .keys = {{down}, {down}, {down}, {down}}, .selected = "p8", .scrollY = 180 - 126},
        {.name = "Down onto the closing heading: nothing", .clicks = {"p4"},
         .keys = {{down}, {down}, {down}, {down}, {down}}, .selected = "p8", .scrollY = 180 - 126},
        {.name = "Home passes over the heading, which comes into sight", .clicks = {"p4"},
         .keys = {{down}, {down}, {down}, {down}, {home}}, .selected = "p1", .scrollY = 0},
        {.name = "End passes over the closing heading, which comes into sight", .clicks = {"p2"}, .keys = {{end}},
         .selected = "p8", .scrollY = 198 - 126},
        {.name = "Home after a range selects one row", .multiSelect = true, .clicks = {"p3", "p5"},
         .clickMods = kShift, .keys = {{home}}, .selected = "p1"},
        {.name = "Page Down", .clicks = {"p1"}, .keys = {{Key::pageDown}}, .selected = "p6", .scrollY = 144 - 126},
        {.name = "Page Down by the closing heading stops at the last selectable row", .clicks = {"p5"},
         .keys = {{Key::pageDown}}, .selected = "p8", .scrollY = 180 - 126},
        {.name = "Page Up", .clicks = {"p5"}, .keys = {{Key::pageUp}}, .selected = "p1"},
        {.name = "Right on a leaf moves down", .clicks = {"p2"}, .keys = {{right}}, .selected = "F"},
        {.name = "A click opens F; Left closes it", .clicks = {"F"}, .keys = {{left}}, .selected = "F", .rows = 11},
        {.name = "A click closes open F, Right opens it, Right and Down go in, Left back to F", .folderOpen = true,
         .clicks = {"F"}, .keys = {{right}, {right}, {down}, {left}}, .selected = "F", .rows = 13},
        {.name = "Left on a top-level row under the hidden root: nothing", .clicks = {"p1"}, .keys = {{left}},
         .selected = "p1"},
        {.name = "Return runs a leaf's action", .clicks = {"p3"}, .keys = {{Key::enter}}, .selected = "p3",
         .log = "ItemSelectionChanged p3 true; ItemClicked p3; DoItemAction p3"},
        {.name = "Return toggles a container", .clicks = {"F"}, .keys = {{Key::enter}}, .selected = "F", .rows = 11,
         .log = "ItemSelectionChanged F true; ItemOpennessChanged F true; ItemOpennessChanged F false"},
        {.name = "Shift+Down: nothing", .clicks = {"p1"}, .keys = {{down, kShift}}, .selected = "p1"},
        {.name = "Ctrl+Down: nothing", .clicks = {"p1"}, .keys = {{down, kCtrl}}, .selected = "p1"},
        {.name = "Ctrl+End: nothing", .clicks = {"p1"}, .keys = {{end, kCtrl}}, .selected = "p1"},
        {.name = "Shift+Page Down: nothing", .clicks = {"p1"}, .keys = {{Key::pageDown, kShift}}, .selected = "p1"},
        // Nothing selected (the program cleared it): the keys start from the top.
        {.name = "Nothing selected: Home", .clicks = {"p2"}, .selectionClearedAfterClicks = true, .keys = {{home}},
         .selected = "p1"},
        {.name = "Nothing selected: End", .clicks = {"p2"}, .selectionClearedAfterClicks = true, .keys = {{end}},
         .selected = "p8", .scrollY = 198 - 126},
        {.name = "Nothing selected: Down", .clicks = {"p2"}, .selectionClearedAfterClicks = true, .keys = {{down}},
         .selected = "p1"},
        {.name = "Nothing selected: Up onto the heading: nothing", .clicks = {"p2"},
         .selectionClearedAfterClicks = true, .keys = {{up}}, .selected = ""},
        // The root shown is the first row, and can be selected.
        {.name = "Root shown: Home selects it", .rootShown = true, .clicks = {"p2"}, .keys = {{home}},
         .selected = "root"},
        {.name = "Root shown: Up skips the heading to the root", .rootShown = true, .clicks = {"p1"}, .keys = {{up}},
         .selected = "root"},
        {.name = "Root shown: End passes over the closing heading", .rootShown = true, .clicks = {"p4"},
         .keys = {{end}}, .selected = "p8", .scrollY = 216 - 126},
        // A selection hidden in a closed folder moves from the folder's row.
        {.name = "Down from a row hidden in F", .folderOpen = true, .clicks = {"f1"},
         .closeFolderAfterFirstClick = true, .keys = {{down}}, .selected = "p3"},
        {.name = "Up from a row hidden in F", .folderOpen = true, .clicks = {"f2"}, .closeFolderAfterFirstClick = true,
         .keys = {{up}}, .selected = "p2"},
        {.name = "Page Down from a row hidden in F", .folderOpen = true, .clicks = {"f1"},
         .closeFolderAfterFirstClick = true, .keys = {{Key::pageDown}}, .selected = "p8", .scrollY = 180 - 126},
        {.name = "End from a row hidden in F", .folderOpen = true, .clicks = {"f1"},
         .closeFolderAfterFirstClick = true, .keys = {{end}}, .selected = "p8", .scrollY = 198 - 126},
    };
    for (const auto& c : cases)
        Try(c);
}

// Shift and Ctrl with the pointer, multi-selection on.
TEST_F(TreeViewKeysTest, ShiftAndCtrlClicksSelectSeveralRows)
{
    const KeyCase cases[] = {
        {.name = "Shift: the range down", .multiSelect = true, .clicks = {"p1", "p3"}, .clickMods = kShift,
         .selected = "p1 p2 F p3",
         .log = "ItemSelectionChanged p1 true; ItemClicked p1; ItemSelectionChanged p2 true; "
                "ItemSelectionChanged F true; ItemSelectionChanged p3 true; ItemClicked p3"},
        {.name = "Shift: the range up", .multiSelect = true, .clicks = {"p4", "p2"}, .clickMods = kShift,
         .selected = "p2 F p3 p4"},
        {.name = "Ctrl adds", .multiSelect = true, .clicks = {"p1", "p3", "p5"}, .clickMods = kCtrl,
         .selected = "p1 p3 p5"},
        {.name = "Ctrl on a selected row takes it out when the button comes up", .multiSelect = true,
         .clicks = {"p1", "p3", "p1"}, .clickMods = kCtrl, .selected = "p3"},
        {.name = "Shift from a row hidden in F starts at F", .multiSelect = true, .folderOpen = true,
         .clicks = {"f1", "p5"}, .clickMods = kShift, .closeFolderAfterFirstClick = true,
         .selected = "F f1 p3 p4 p5"},
        {.name = "Down after a range selects one row", .multiSelect = true, .clicks = {"p1", "p3"},
         .clickMods = kShift, .keys = {{Key::down}}, .selected = "p2"},
    };
    for (const auto& c : cases)
        Try(c);
    // A plain click on a row of a range leaves it alone once the button is up.
    Try({.name = "a plain click in a range", .multiSelect = true, .clicks = {"p1", "p3"}, .clickMods = kShift,
         .selected = "p1 p2 F p3"});
    pointer.Click(At("p2"));
    pointer.Sync();
    EXPECT_EQ(Selected(), "p2");
}

} // namespace
} // namespace orx::ui
