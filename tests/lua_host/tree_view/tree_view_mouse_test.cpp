#include <gtest/gtest.h>

#include "pointer.h"
#include "support/screenshot.h"
#include "tree_view_fixture.h"

namespace orx::ui
{
namespace
{

using tree_view_test::Pointer;

// A browser on the screen: two sections of entries and a folder, root hidden. Rows (18 px, a later section title
// 36 px): A 0, a1 18, a2 36, B 54, b1 90, folder 108, f1 126.
class TreeViewMouseTest : public testing::TreeViewFixture
{
protected:
    void SetUp() override
    {
        if (!pointer.IsAvailable())
            GTEST_SKIP() << "no X display";
        MakeView();
        ASSERT_EQ(Run(R"(
            root = item('root', {isContainer = true})
            A = item('A', {isTitle = true, isContainer = true, text = 'Oscillators'})
            A.sub = {item('a1', {text = 'Saw Lead'}), item('a2', {text = 'Square Bass', needsEllipsisCircle = true})}
            B = item('B', {isTitle = true, isContainer = true, text = 'Filters'})
            B.sub = {item('b1', {text = 'Ladder Sweep', isChecked = true})}
            folder = item('folder', {isContainer = true, text = 'My Patches'})
            folder.sub = {item('f1', {text = 'Pad'})}
            root.sub = {A, B, folder}
            tv:SetRoot(root, false)
            tv:SetTreeViewCallback(record))"),
                  "");
        Pointer::Show(*view, {100, 100, 240, 300});
    }

    // A point on the row at content y, x from the view's left.
    juce::Point<int> At(int x, int contentY) const
    {
        return view->getScreenPosition() + juce::Point<int>(x, contentY - view->getScrollY());
    }

    Pointer pointer;
};

TEST_F(TreeViewMouseTest, ClicksReachTheCallbackWithTheEventsArguments)
{
    pointer.Click(At(60, 27)); // a1
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a1 true; ItemClicked a1");
    pointer.Click(At(60, 45)); // a2
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a1 false; ItemSelectionChanged a2 true; ItemClicked a2");
    // Pressing the selected a2 on its ellipsis circle: x = 240 - 5 - 14 .. + 14, centred on the row.
    pointer.Click(At(228, 45));
    EXPECT_EQ(TakeLog(), "PopupMenu a2 228 45");
    pointer.Click(At(60, 45));
    EXPECT_EQ(TakeLog(), "ItemClicked a2");
    pointer.Click(At(30, 99), Pointer::kRight); // b1
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a2 false; ItemSelectionChanged b1 true; PopupMenu b1 30 99");
    pointer.Click(At(60, 135), Pointer::kLeft, 2); // f1, double click
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged b1 false; ItemSelectionChanged f1 true; ItemClicked f1; DoItemAction f1");
}

// A click on a container opens or closes it, which the callback hears of (a browser fills a folder as it opens).
TEST_F(TreeViewMouseTest, ClicksOpenAndCloseContainersAndSayWhich)
{
    pointer.Click(At(60, 117)); // folder: a container that can be selected
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged folder true; ItemOpennessChanged folder false");
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "folder");
    EXPECT_EQ(view->getNumRowsInTree(), 6); // f1 hidden
    pointer.Click(At(60, 117));
    EXPECT_EQ(TakeLog(), "ItemOpennessChanged folder true");
    EXPECT_EQ(view->getNumRowsInTree(), 7);
    // A title: not selectable, toggled by a press on its row, not by one in the spacing above it.
    pointer.Click(At(60, 60)); // B's spacing band
    EXPECT_EQ(view->getNumRowsInTree(), 7);
    EXPECT_EQ(TakeLog(), "");
    pointer.Click(At(60, 80)); // B's title
    EXPECT_EQ(view->getNumRowsInTree(), 6);
    EXPECT_EQ(TakeLog(), "ItemOpennessChanged B false");
    // A double click toggles once.
    pointer.Click(At(60, 9), Pointer::kLeft, 2); // A
    EXPECT_EQ(view->getNumRowsInTree(), 4);
    EXPECT_EQ(TakeLog(), "ItemOpennessChanged A false");
}

TEST_F(TreeViewMouseTest, ADragOfFivePixelsOrMoreStartsOncePerGesture)
{
    pointer.Drag(At(60, 27), At(60, 31)); // 4 px: a click
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a1 true; ItemClicked a1");
    pointer.Drag(At(60, 27), At(90, 60));
    EXPECT_EQ(TakeLog(), "ItemClicked a1; DragStarted a1");
    pointer.Drag(At(60, 27), At(90, 60), Pointer::kRight);
    EXPECT_EQ(TakeLog(), "PopupMenu a1 60 27");
}

TEST_F(TreeViewMouseTest, ACallbackErrorIsPrintedAndTheTreeKeepsWorking)
{
    ASSERT_EQ(Run("tv:SetTreeViewCallback(function(event, it, ...) record(event, it, ...) "
                  "if event == 'ItemClicked' then error('no patch ' .. it.data) end end)"),
              "");
    pointer.Click(At(60, 27));
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a1 true; ItemClicked a1");
    EXPECT_NE(view->GetLastCallbackError().find("no patch a1"), std::string::npos);
    pointer.Click(At(60, 135));
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a1 false; ItemSelectionChanged f1 true; ItemClicked f1");
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "f1");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged f1 false; ItemSelectionChanged folder true");
}

TEST_F(TreeViewMouseTest, ACallbackThatReplacesTheRowsItRunsOnEndsTheClickSafely)
{
    ASSERT_EQ(Run(R"(
        tv:SetTreeViewCallback(function(event, it, ...)
            record(event, it, ...)
            local fresh = item('fresh-root', {isContainer = true})
            fresh.sub = {item('n1'), item('n2')}
            tv:SetRoot(fresh, false)
        end))"),
              "");
    pointer.Click(At(60, 27));
    // The selection event rebuilt the tree: the old row says nothing more.
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a1 true");
    EXPECT_EQ(view->getNumRowsInTree(), 2);
    ASSERT_EQ(Run("tv:SetTreeViewCallback(record)"), "");
    Pointer::Pump(100);
    pointer.Click(At(60, 27), Pointer::kLeft, 2);
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged n2 true; ItemClicked n2; DoItemAction n2");
}

TEST_F(TreeViewMouseTest, KeysMoveTheSelectionAndReturnRunsTheAction)
{
    pointer.Click(At(60, 27));
    TakeLog();
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(TakeLog(), "DoItemAction a1");
    EXPECT_FALSE(view->keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "a1"); // past the title above it: the first row that can be selected
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::endKey)));
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "f1");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(Eval("tv:GetSelectedItem().data"), "folder");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(view->getNumRowsInTree(), 6);
    EXPECT_EQ(TakeLog(), "ItemSelectionChanged a1 false; ItemSelectionChanged f1 true; "
                         "ItemSelectionChanged f1 false; ItemSelectionChanged folder true; "
                         "ItemOpennessChanged folder false");
}

TEST_F(TreeViewMouseTest, ABrowserInTheProductsLook)
{
    pointer.Click(At(60, 45)); // a2, with its ellipsis circle
    ASSERT_EQ(Run("tv:RefreshContents()"), "");
    const auto shot = kx4::testing::ShootComponent(*view, "lua_widgets/tree_view_browser.png", 2.0f);
    // Background, the selected row and the text colours.
    EXPECT_EQ(shot.getPixelAt(20, 590), juce::Colour(0xff3f3f3d));
    EXPECT_EQ(shot.getPixelAt(10, 2 * 45), juce::Colour(0xff1f4b6a));
}

} // namespace
} // namespace orx::ui
