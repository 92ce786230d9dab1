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

// A patch list with a section title at either end, neither selectable, in a view of seven 18-pixel rows (the list
// scrolls). Root hidden: Top 0, p1 18, p2 36, F 54 (closed: f1, f2), p3 72 ... p8 162, End 180. Root shown, every
// row is one lower and the root is row 0.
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

struct KeyCase
{
    const char* name;
    bool rootShown = false;
    bool multiSelect = false;
    bool folderOpen = false;          // F open before the clicks
    std::vector<const char*> clicks;  // rows clicked, in order; the first plain, the others with `clickMods`
    juce::ModifierKeys clickMods = {};
    bool closeFolderAfterFirstClick = false; // F closed by the program, hiding a selection inside it
    std::vector<std::pair<Key, juce::ModifierKeys>> keys;
    const char* selected;             // data of the selected rows in order, joined by spaces
    int scrollY = 0;
    int rows = -1;                    // rows shown afterwards (-1: not checked)
    std::optional<std::string> log{}; // the events of the clicks and keys (not checked when absent)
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

// Every key after a click on a row: the keys reach the tree, not the scroll bars of its viewport.
TEST_F(TreeViewKeysTest, KeysAfterAClickMoveTheSelection)
{
    const Key up = Key::up, down = Key::down, left = Key::left, right = Key::right;
    const KeyCase cases[] = {
        {"Down", false, false, false, {"p1"}, {}, false, {{down, kNone}}, "p2"},
        {"Down three times", false, false, false, {"p1"}, {}, false, {{down, kNone}, {down, kNone}, {down, kNone}},
         "p3"},
        {"Up", false, false, false, {"p2"}, {}, false, {{up, kNone}}, "p1"},
        {"Up onto the title: nothing", false, false, false, {"p1"}, {}, false, {{up, kNone}}, "p1"},
        {"Home onto the title: nothing", false, false, false, {"p2"}, {}, false, {{Key::home, kNone}}, "p2"},
        {"End onto the title: nothing", false, false, false, {"p2"}, {}, false, {{Key::end, kNone}}, "p2"},
        {"Down to the last selectable row scrolls it in", false, false, false, {"p4"}, {}, false,
         {{down, kNone}, {down, kNone}, {down, kNone}, {down, kNone}}, "p8", 180 - 126},
        {"Page Down", false, false, false, {"p1"}, {}, false, {{Key::pageDown, kNone}}, "p6", 144 - 126},
        {"Page Up", false, false, false, {"p5"}, {}, false, {{Key::pageUp, kNone}}, "p1"},
        {"Right on a leaf moves down", false, false, false, {"p2"}, {}, false, {{right, kNone}}, "F"},
        {"A click opens F; Left closes it", false, false, false, {"F"}, {}, false, {{left, kNone}}, "F", 0, 11},
        {"A click closes open F, Right opens it, Right and Down go in, Left back to F", false, false, true, {"F"}, {}, false,
         {{right, kNone}, {right, kNone}, {down, kNone}, {left, kNone}}, "F", 0, 13},
        {"Left on a top-level row under the hidden root: nothing", false, false, false, {"p1"}, {}, false,
         {{left, kNone}}, "p1"},
        {"Return runs a leaf's action", false, false, false, {"p3"}, {}, false, {{Key::enter, kNone}}, "p3", 0, -1,
         "ItemSelectionChanged p3 true; ItemClicked p3; DoItemAction p3"},
        {"Return toggles a container", false, false, false, {"F"}, {}, false, {{Key::enter, kNone}}, "F", 0, 11,
         "ItemSelectionChanged F true"},
        {"Shift+Down: nothing", false, false, false, {"p1"}, {}, false, {{down, kShift}}, "p1"},
        {"Ctrl+Down: nothing", false, false, false, {"p1"}, {}, false, {{down, kCtrl}}, "p1"},
        {"Ctrl+End: nothing", false, false, false, {"p1"}, {}, false, {{Key::end, kCtrl}}, "p1"},
        {"Shift+Page Down: nothing", false, false, false, {"p1"}, {}, false, {{Key::pageDown, kShift}}, "p1"},
        {"Root shown: Home selects it", true, false, false, {"p2"}, {}, false, {{Key::home, kNone}}, "root"},
        {"Root shown: Up skips the title to the root", true, false, false, {"p1"}, {}, false, {{up, kNone}}, "root"},
        {"Root shown: End onto the title: nothing", true, false, false, {"p4"}, {}, false, {{Key::end, kNone}},
         "p4"},
        // A selection hidden in a closed folder moves from the folder's row.
        {"Down from a row hidden in F", false, false, true, {"f1"}, {}, true, {{down, kNone}}, "p3"},
        {"Up from a row hidden in F", false, false, true, {"f2"}, {}, true, {{up, kNone}}, "p2"},
        {"Page Down from a row hidden in F", false, false, true, {"f1"}, {}, true, {{Key::pageDown, kNone}}, "p8",
         180 - 126},
    };
    for (const auto& c : cases)
        Try(c);
}

// Shift and Ctrl with the pointer, multi-selection on.
TEST_F(TreeViewKeysTest, ShiftAndCtrlClicksSelectSeveralRows)
{
    const KeyCase cases[] = {
        {"Shift: the range down", false, true, false, {"p1", "p3"}, kShift, false, {}, "p1 p2 F p3", 0, -1,
         "ItemSelectionChanged p1 true; ItemClicked p1; ItemSelectionChanged p2 true; ItemSelectionChanged F true; "
         "ItemSelectionChanged p3 true; ItemClicked p3"},
        {"Shift: the range up", false, true, false, {"p4", "p2"}, kShift, false, {}, "p2 F p3 p4"},
        {"Ctrl adds", false, true, false, {"p1", "p3", "p5"}, kCtrl, false, {}, "p1 p3 p5"},
        {"Ctrl on a selected row takes it out when the button comes up", false, true, false, {"p1", "p3", "p1"},
         kCtrl, false, {}, "p3"},
        {"Shift from a row hidden in F starts at F", false, true, true, {"f1", "p5"}, kShift, true, {}, "F f1 p3 p4 p5"},
        {"Down after a range selects one row", false, true, false, {"p1", "p3"}, kShift, false, {{Key::down, kNone}},
         "p2"},
    };
    for (const auto& c : cases)
        Try(c);
    // A plain click on a row of a range leaves it alone once the button is up.
    Try({"a plain click in a range", false, true, false, {"p1", "p3"}, kShift, false, {}, "p1 p2 F p3"});
    pointer.Click(At("p2"));
    pointer.Sync();
    EXPECT_EQ(Selected(), "p2");
}

} // namespace
} // namespace orx::ui
