// The patch browser (Patch, Open...) and the patch menu, used with the pointer through the X server, with and
// without a window manager: once the browser closes, by Open or by Cancel, the very next click on the Patch button
// opens the menu; while the browser is up the main window shows its own top bar, not a grey box or the menu it came
// from; and the question over unsaved changes appears over the main window with the menu gone from behind it.

#include "patch_menu_fixture.h"

#include "lua_widgets/tree_view/tree_view.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace standalone_test
{
namespace
{

using kx4::testing::SaveScreenshot;

class AfterTheBrowser : public PatchMenuAndBrowser, public ::testing::WithParamInterface<std::tuple<bool, bool>>
{
};

// Open (with a patch chosen) or Cancel, clicked quickly, then one click on the Patch button: the menu opens. A quick
// hand (or a scripted pointer) has the button up again before the program has read its press; the press on the
// Patch button still reaches the main window as a press, not as a drag of a button the framework thinks held since.
TEST_P(AfterTheBrowser, TheFirstClickOnThePatchButtonOpensTheMenu)
{
    const auto [managed, open] = GetParam();
    Start(managed);
    ASSERT_NE(editor_, nullptr);
    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
    const std::string button = open ? "open" : "cancel";
    const juce::Rectangle<int> r = Area(*editor_, "require('patch_browser').controls()." + button);
    if (open)
        RunLua(*editor_, "local b = package.loaded.app.browser\n"
                         "b.selected = require('factory_patches').path('Bass')\nb:redraw()");
    const juce::Point<int> at = OnScreen(x_, *browser->getContentComponent()).getPosition() + r.getCentre();
    XTestFakeMotionEvent(x_.get(), -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(x_.get(), Button1, True, CurrentTime);
    XTestFakeButtonEvent(x_.get(), Button1, False, CurrentTime);
    XFlush(x_.get());
    ASSERT_TRUE(pumpUntil([] { return OpenPatchWindow() == nullptr; }, 3000)) << button << " left the browser open";
    if (open)
    {
        EXPECT_TRUE(pumpUntil([&] { return RunLua(*editor_, "return package.loaded.app.session.name") == "Bass"; }))
            << "Open did not open the chosen patch";
    }
    EXPECT_TRUE(pumpUntil([] { return !juce::Desktop::getInstance().getMainMouseSource().isDragging(); }, 3000))
        << "the framework still holds the mouse button that pressed " << button;

    juce::Component* menu = OpenPatchMenu();
    EXPECT_NE(menu, nullptr) << "the first click on the Patch button after " << button << " was lost";
    if (menu != nullptr)
    {
        x_.Key(XK_Escape, pumpFor_);
        pumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() <= 1; }, 3000);
    }
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, AfterTheBrowser, ::testing::Combine(::testing::Values(false, true), ::testing::Values(false, true)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Managed" : "Bare") +
                                    (std::get<1>(info.param) ? "Open" : "Cancel");
                         });

// Without a window manager the browser is a window of its own over the main window; the main window's top bar
// (Patch, Undo, Redo) shows what the editor paints there, not what the menu or the browser's first grey left.
TEST_F(PatchMenuAndBrowser, WhileTheBrowserIsUpTheMainWindowShowsItsOwnTopBar)
{
    Start(false);
    ASSERT_NE(editor_, nullptr);
    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr);
    const juce::Rectangle<int> editorOnScreen = OnScreen(x_, *editor_);
    const auto controls = "require('top_bar').controls(package.loaded.app.editor.parts.topBar)";
    const juce::Rectangle<int> buttons = menuButton_.getUnion(Area(*editor_, std::string(controls) + ".undo"))
                                             .getUnion(Area(*editor_, std::string(controls) + ".redo"));
    // The part of the buttons the browser does not cover.
    const juce::Rectangle<int> browserOnScreen = OnScreen(x_, *browser);
    juce::Rectangle<int> seen = buttons + editorOnScreen.getPosition();
    if (seen.intersects(browserOnScreen))
        seen = seen.withRight(std::min(seen.getRight(), browserOnScreen.getX()));
    ASSERT_FALSE(seen.isEmpty()) << "the browser covers the top bar's buttons";
    int stale = 0;
    pumpUntil([&] { return (stale = StalePixels(hand_, *editor_, seen - editorOnScreen.getPosition(), seen)) < 20; },
              3000);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(editorOnScreen.getUnion(browserOnScreen)),
                   "standalone/open_dialog_over_main_bare.png");
    EXPECT_LT(stale, 20) << stale << " pixels of the top bar's buttons are not what the editor paints; see "
                         << "standalone/open_dialog_over_main_bare.png";
    RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
    window_.reset();
}

class UnsavedQuestion : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
};

// With unsaved changes a factory patch chosen from the menu asks first; behind the question the main window shows
// what the editor paints where the menu was.
TEST_P(UnsavedQuestion, LeavesNoMenuBehindIt)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    RunLua(*editor_, "package.loaded.app.session.rename('Lead')");
    pump(300);
    juce::Component* menu = OpenPatchMenu();
    ASSERT_NE(menu, nullptr);
    const juce::Rectangle<int> menuOnScreen = OnScreen(x_, *menu);
    juce::Component* factory = MenuItem(*menu, 7); // a factory patch
    ASSERT_NE(factory, nullptr);
    const juce::Point<int> factoryOnScreen = OnScreen(x_, *factory).getCentre();
    const juce::Rectangle<int> editorOnScreen = OnScreen(x_, *editor_);

    // The part of the menu's place over the editor that the question leaves in sight.
    const auto uncovered = [=](juce::Component& box) {
        juce::Rectangle<int> area = menuOnScreen.getIntersection(editorOnScreen);
        const juce::Rectangle<int> question = box.getScreenBounds();
        if (area.intersects(question))
            area = area.withBottom(std::min(area.getBottom(), question.getY()));
        return area;
    };
    dialogs_test::Steps steps{hand_};
    int stale = -1;
    const auto start = juce::Time::getMillisecondCounter();
    steps.When(
        [&] {
            auto* box = dialogs_test::ShowingModal<juce::AlertWindow>();
            if (box == nullptr)
                return false;
            const juce::Rectangle<int> area = uncovered(*box);
            stale = area.isEmpty() ? 0 : StalePixels(hand_, *editor_, area - editorOnScreen.getPosition(), area);
            return stale < 20 || juce::Time::getMillisecondCounter() - start > 4000;
        },
        [&] {
            auto* box = dialogs_test::ShowingModal<juce::AlertWindow>();
            SaveScreenshot(hand_.Capture(editorOnScreen), std::string("standalone/unsaved_question_over_main_") +
                                                              (GetParam() ? "managed" : "bare") + ".png");
            EXPECT_FALSE(uncovered(*box).isEmpty()) << "the question covers the whole menu";
            if (juce::Button* cancel = dialogs_test::FindButton(*box, "Cancel"))
                hand_.Click(dialogs_test::ScreenCentre(*cancel));
        });
    Click(factoryOnScreen);
    ASSERT_TRUE(pumpUntil([&] { return steps.AllTaken(); }, 8000)) << "no question over the unsaved changes";
    EXPECT_LT(stale, 20) << stale << " pixels where the menu was are not what the editor paints";
    EXPECT_EQ(RunLua(*editor_, "return package.loaded.app.session.name"), "Lead") << "Cancel opened the patch";
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, UnsavedQuestion, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

class BrowserKeys : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
};

// Twenty-five patches of one's own, more than the browser shows at once: a click on one, then Down three times
// on the keyboard, and the selection has moved three rows down, the list unscrolled.
TEST_P(BrowserKeys, DownAfterAClickMovesTheSelection)
{
    WriteDrones();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
    orx::TreeView* view = TreeViewIn(*browser);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getNumRowsInTree(), 2 + 4 + 25); // two titles, the factory's four and the user's patches
    ASSERT_GT(view->getContentComponent()->getHeight(), view->getHeight()) << "the list should scroll";

    const auto selected = [&] { return SelectedText(*view); };
    ASSERT_TRUE(ClickRow(*view, "Drone 02")) << "the click selected " << selected();
    for (int i = 0; i < 3; ++i)
        x_.Key(XK_Down, pumpFor_);
    EXPECT_TRUE(pumpUntil([&] { return selected() == "Drone 05"; }, 3000))
        << "Down three times from Drone 02 selected " << selected();
    EXPECT_EQ(view->getScrollY(), 0);
    pump(200);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *browser)),
                   std::string("standalone/patch_browser_keys_") + (GetParam() ? "managed" : "bare") + ".png");
    RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, BrowserKeys, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
