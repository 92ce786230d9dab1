#pragma once

// The program on a display of its own, used with the pointer through the X server, with or without a window
// manager: its Patch menu, the patch browser, and what the screen shows around them.

#include "standalone_fixture.h"

#include "lua_host/dialogs/dialogs_fixture.h"

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/state/lua_calls.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "standalone/standalone_settings.h"
#include "support/image_differences.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace standalone_test
{

/** A rectangle of the editor's scripts, "x,y,w,h", in the component's own coordinates. */
inline juce::Rectangle<int> Area(orx::LuaComponent& editor, const std::string& expression)
{
    const std::vector<int> n = Numbers(RunLua(editor, "local r = " + expression +
                                                          "\nreturn r.x .. ',' .. r.y .. ',' .. r.w .. ',' .. r.h"));
    return n.size() == 4 ? juce::Rectangle<int>(n[0], n[1], n[2], n[3]) : juce::Rectangle<int>();
}

/** The pixels of a screen area that differ by more than a little from what the component paints there. */
inline int StalePixels(const dialogs_test::XHand& hand, juce::Component& component, juce::Rectangle<int> local,
                       juce::Rectangle<int> screen)
{
    return kx4::testing::DifferingPixels(hand.Capture(screen), component.createComponentSnapshot(local));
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

    /** Opens the program's window, bare or under openbox. `pointerFocus`: the keys then go to the window under the
        pointer, else the program (and the window manager) give the focus, as on a user's desktop. */
    void Start(bool managed, bool pointerFocus = true)
    {
        if (managed)
        {
            wm_ = std::make_unique<kx4::testing::WindowManager>();
            ASSERT_TRUE(wm_->isRunning()) << "openbox (package openbox) could not be started";
        }
        window_ = openWindow();
        ASSERT_TRUE(pumpUntil([&] { return (editor_ = Editor()) != nullptr; }, 5000));
        pump(800);
        if (pointerFocus)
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

    /** Twenty-five patches of one's own, "Drone 01" to "Drone 25": more than the browser shows at once. */
    void WriteDrones()
    {
        const juce::File patches = data_.getChildFile("Orrexa/Voltarium KX-4/Patches");
        ASSERT_TRUE(patches.createDirectory());
        for (int i = 1; i <= 25; ++i)
            ASSERT_TRUE(patches.getChildFile(juce::String::formatted("Drone %02d.llon", i)).replaceWithText("{}\n"));
    }

    /** The text of the browser's selected row, or "". */
    static std::string SelectedText(const orx::TreeView& view)
    {
        auto item = view.GetSelectedItem();
        return item != nullptr ? item->text : std::string();
    }

    /** Clicks the row with that text through the server; whether it became the selection. */
    bool ClickRow(orx::TreeView& view, const juce::String& text)
    {
        juce::OrxTreeViewItem* row = RowWithText(view, text);
        if (row == nullptr)
            return false;
        const auto rowOnScreen = row->getItemPosition(true) + OnScreen(x_, view).getPosition();
        Click(rowOnScreen.getPosition() + juce::Point<int>(80, rowOnScreen.getHeight() / 2));
        return pumpUntil([&] { return SelectedText(view) == text.toStdString(); }, 3000);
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

} // namespace standalone_test
