// The patch browser (Patch, Open...) and the patch menu, used with the pointer through the X server, with and
// without a window manager: once the browser closes, by Open or by Cancel, the very next click on the Patch button
// opens the menu; while the browser is up the main window shows its own top bar, not a grey box or the menu it came
// from; and the question over unsaved changes appears over the main window with the menu gone from behind it.

#include "standalone_fixture.h"

#include "lua_host/dialogs/dialogs_fixture.h"

#include "lua_host/gui/component/lua_component.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "lua_host/state/lua_calls.h"
#include "standalone/standalone_settings.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace standalone_test
{
namespace
{

using kx4::testing::SaveScreenshot;

constexpr const char* kOfflineSettings = R"({"version": "0.0.1", "midi": {},
    "audio": {"audio_device": "Offline", "audio_output": "Offline", "sampling_rate": 48000, "buffer_size": 256}})";

std::string RunLua(orx::LuaComponent& editor, const std::string& chunk)
{
    const orx::LuaCallResult answer = orx::RunLuaChunkLocked(editor.GetLuaState(), editor.GetLuaLock(), chunk);
    return answer.values.empty() ? std::string() : answer.values[0].text;
}

/** A rectangle of the editor's scripts, "x,y,w,h", in the component's own coordinates. */
juce::Rectangle<int> Area(orx::LuaComponent& editor, const std::string& expression)
{
    const std::vector<int> n = Numbers(RunLua(editor, "local r = " + expression +
                                                          "\nreturn r.x .. ',' .. r.y .. ',' .. r.w .. ',' .. r.h"));
    return n.size() == 4 ? juce::Rectangle<int>(n[0], n[1], n[2], n[3]) : juce::Rectangle<int>();
}

/** Where a component is on the screen, from the server's own idea of its window. */
juce::Rectangle<int> OnScreen(const kx4::testing::XDesktop& x, juce::Component& component)
{
    juce::Component& top = *component.getTopLevelComponent();
    const auto window = reinterpret_cast<Window>(top.getPeer()->getNativeHandle());
    return top.getLocalArea(&component, component.getLocalBounds()) + x.ScreenPosition(window);
}

juce::DialogWindow* OpenPatchWindow()
{
    auto* window = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
    return window != nullptr && window->getName() == "Open Patch" ? window : nullptr;
}

/** The pixels of a screen area that differ by more than a little from what the component paints there. */
int StalePixels(const dialogs_test::XHand& hand, juce::Component& component, juce::Rectangle<int> local,
                juce::Rectangle<int> screen)
{
    const juce::Image shown = hand.Capture(screen);
    const juce::Image painted = component.createComponentSnapshot(local);
    int count = 0;
    for (int y = 0; y < std::min(shown.getHeight(), painted.getHeight()); ++y)
        for (int i = 0; i < std::min(shown.getWidth(), painted.getWidth()); ++i)
        {
            const juce::Colour p = shown.getPixelAt(i, y), q = painted.getPixelAt(i, y);
            if (std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                    std::abs(p.getBlue() - q.getBlue()) > 48)
                ++count;
        }
    return count;
}

class PatchMenuAndBrowser : public StandaloneFixture
{
protected:
    PatchMenuAndBrowser() : StandaloneFixture(0) {}

    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (x_.get() == nullptr || !hand_.IsThere())
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        ASSERT_TRUE(data_.createDirectory());
        ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), kOfflineSettings));
    }
    void TearDown() override { data_.deleteRecursively(); }

    void Start(bool managed)
    {
        if (managed)
        {
            wm_ = std::make_unique<kx4::testing::WindowManager>();
            ASSERT_TRUE(wm_->isRunning()) << "openbox (package openbox) could not be started";
        }
        window_ = openWindow();
        ASSERT_TRUE(pumpUntil([&] { return (editor_ = Editor()) != nullptr; }, 5000));
        pump(800);
        x_.FocusFollowsPointer();
        menuButton_ = Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).menu");
        ASSERT_FALSE(menuButton_.isEmpty());
    }

    void Click(juce::Point<int> screen) { x_.ClickScreen(screen, pumpFor_); }

    /** Clicks the Patch button; the menu window it opened, or null. */
    juce::Component* OpenPatchMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        const int before = desktop.getNumComponents();
        Click(OnScreen(x_, *editor_).getPosition() + menuButton_.getCentre());
        if (!pumpUntil([&] { return desktop.getNumComponents() > before; }, 3000))
            return nullptr;
        juce::Component* menu = desktop.getComponent(desktop.getNumComponents() - 1);
        pumpUntil([&] { return Viewable(menu); }, 3000);
        pump(150);
        return menu;
    }

    /** Whether the server shows the window. */
    bool Viewable(juce::Component* window) const
    {
        if (window == nullptr || window->getPeer() == nullptr)
            return false;
        XWindowAttributes a{};
        return XGetWindowAttributes(x_.get(), reinterpret_cast<Window>(window->getPeer()->getNativeHandle()), &a) != 0 &&
               a.map_state == IsViewable;
    }

    /** The item of an open menu window with that index (separators and headers count), by its place. */
    static juce::Component* MenuItem(juce::Component& menu, int index)
    {
        std::vector<juce::Component*> items;
        for (juce::Component* child : menu.getChildren())
            if (child->isVisible())
                items.push_back(child);
        std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->getY() < b->getY(); });
        return index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : nullptr;
    }

    /** Patch, then Open...: the browser, shown by the server. */
    juce::DialogWindow* ShowBrowser()
    {
        juce::Component* menu = OpenPatchMenu();
        if (menu == nullptr)
            return nullptr;
        // Open..., the second item (17-pixel items after a 2-pixel border and a 3-pixel spacer).
        Click(OnScreen(x_, *menu).getPosition() + juce::Point<int>(40, 2 + 3 + 17 + 8));
        if (!pumpUntil([&] { return Viewable(OpenPatchWindow()); }, 3000))
            return nullptr;
        pump(300);
        return OpenPatchWindow();
    }

    const std::function<void(int)> pumpFor_ = [](int milliseconds) { pump(milliseconds); };
    juce::File data_ = juce::File::createTempFile("kx4_open_dialog_data");
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data_.getFullPathName().toStdString()};
    kx4::testing::XDesktop x_;
    dialogs_test::XHand hand_;
    std::unique_ptr<kx4::testing::WindowManager> wm_;
    std::unique_ptr<MainWindow> window_;
    orx::LuaComponent* editor_ = nullptr;
    juce::Rectangle<int> menuButton_;
};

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

/** The tree view inside the component, or null. */
orx::TreeView* FindTreeView(juce::Component& component)
{
    if (auto* view = dynamic_cast<orx::TreeView*>(&component))
        return view;
    for (juce::Component* child : component.getChildren())
        if (auto* view = FindTreeView(*child))
            return view;
    return nullptr;
}

class BrowserKeys : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
};

// Twenty-five patches of one's own, more than the browser shows at once: a click on one, then Down three times
// on the keyboard, and the selection has moved three rows down, the list unscrolled.
TEST_P(BrowserKeys, DownAfterAClickMovesTheSelection)
{
    const juce::File patches = data_.getChildFile("Orrexa/Voltarium KX-4/Patches");
    ASSERT_TRUE(patches.createDirectory());
    for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(patches.getChildFile(juce::String::formatted("Drone %02d.llon", i)).replaceWithText("{}\n"));
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
    orx::TreeView* view = FindTreeView(*browser);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getNumRowsInTree(), 2 + 4 + 25); // two titles, the factory's four and the user's patches
    ASSERT_GT(view->getContentComponent()->getHeight(), view->getHeight()) << "the list should scroll";

    const auto selected = [&] {
        auto item = view->GetSelectedItem();
        return item != nullptr ? item->text : std::string();
    };
    juce::OrxTreeViewItem* row = nullptr;
    for (int i = 0; i < view->getNumRowsInTree() && row == nullptr; ++i)
        if (static_cast<orx::CustomTreeViewItem*>(view->getItemOnRow(i))->GetText() == "Drone 02")
            row = view->getItemOnRow(i);
    ASSERT_NE(row, nullptr);
    const auto rowOnScreen = row->getItemPosition(true) + OnScreen(x_, *view).getPosition();
    Click(rowOnScreen.getPosition() + juce::Point<int>(80, rowOnScreen.getHeight() / 2));
    ASSERT_TRUE(pumpUntil([&] { return selected() == "Drone 02"; }, 3000)) << "the click selected " << selected();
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
