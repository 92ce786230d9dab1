/*
 * Opens context menus from Lua and checks when they appear, where, how they look and what the
 * script's callback receives. The constructor puts the editor into a real desktop window and
 * brings it to the front, and it defines a Lua function, remember, that collects the numbers it is
 * called with in results. showContextMenu answers at once, while the choice arrives later through
 * the callback, so tests pump the message queue between opening, closing and checking. The
 * callback object is also driven by hand, without a menu.
 */
#include "lua_widgets/show_context_menu.h"

#include <memory>
#include <string>

#include "lua_widgets/context_menu_callback.h"
#include "lua_host/widgets/widget_fixture.h"
#include "platform/luaintf/LuaIntf.h"
#include "support/screenshot.h"

namespace orx::ui
{
namespace
{

class ShowContextMenuTest : public testing::WidgetFixture
{
protected:
    ShowContextMenuTest()
    {
        MakeEditor();
        // The editor sits in a host window, as in a plug-in.
        window.setBounds(100, 100, 700, 500);
        // Menu windows are counted on the desktop, so each test compares with a count taken after
        // this window has been added.
        window.addToDesktop(0);
        window.setVisible(true);
        window.addAndMakeVisible(*editor);
        // Menus close themselves while the program is in the background.
        window.setWantsKeyboardFocus(true);
        window.toFront(true);
        window.grabKeyboardFocus();
        // Coming to the front takes the window system some time. The wait gives up after 100
        // rounds and lets the test go on.
        for (int wait = 0; wait < 100 && !juce::Process::isForegroundProcess(); ++wait)
            Pump(20);
        luaL_dostring(L, "results = {} function remember(n) results[#results + 1] = n end");
    }

    ~ShowContextMenuTest() override
    {
        // A test may already have destroyed the editor. Otherwise it is detached here, because
        // window, a member of this class, is destroyed before the inherited editor.
        if (editor != nullptr)
            window.removeChildComponent(editor.get());
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissed menus finish through the message queue, so they are given time to do so while
        // the Lua state and the editor still exist.
        Pump();
    }

    juce::Component window;

    // The menu window that opened last, or null.
    static juce::Component* OpenMenuWindow(int windowsBefore)
    {
        auto& desktop = juce::Desktop::getInstance();
        // The desktop lists its components from back to front, so the last one is the newest menu.
        // The count passed in must be taken before the menu is opened.
        return desktop.getNumComponents() > windowsBefore ? desktop.getComponent(desktop.getNumComponents() - 1)
                                                          : nullptr;
    }
};

TEST_F(ShowContextMenuTest, ANonTableMenuShowsNothingAndAnswersMinusOne)
{
    const int windows = juce::Desktop::getInstance().getNumComponents();
    EXPECT_EQ(Eval("platformGUI.showContextMenu(nil, remember, { font = f })"), "-1");
    // There is no options table here and still no complaint about the font: the menu's type is
    // checked first.
    EXPECT_EQ(Eval("platformGUI.showContextMenu('menu', remember)"), "-1");
    Pump();
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows);
    EXPECT_EQ(Eval("#results"), "0");
}

TEST_F(ShowContextMenuTest, BadOptionsShowNothing)
{
    struct Case
    {
        const char* options;
        const char* error;
    };
    const Case cases[] = {
        {"{}", "font is required."},
        {"{ font = 'Sans' }", "font must be a juce::Font object."},
        {"{ font = f, textColor = 'white' }", "number expected, got string"},
        {"{ font = f, minWidth = {} }", "number expected, got table"},
    };
    const int windows = juce::Desktop::getInstance().getNumComponents();
    for (const Case& c : cases)
    {
        const std::string error =
            Run(std::string("platformGUI.showContextMenu({ {'A', id = 1} }, remember, ") + c.options + ")");
        EXPECT_NE(error.find(c.error), std::string::npos) << c.options << ": " << error;
    }
    // A menu opened by mistake would get its chance to appear here, before the windows are
    // counted.
    Pump();
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows);
}

TEST_F(ShowContextMenuTest, ClosingWithoutAChoiceCallsBackWithZeroOnce)
{
    const int windows = juce::Desktop::getInstance().getNumComponents();
    // The 0 is the immediate answer for a menu that was shown, not a choice. An empty table is
    // still a table and opens a menu.
    EXPECT_EQ(Eval("platformGUI.showContextMenu({}, remember, { font = f })"), "0");
    Pump();
    EXPECT_NE(OpenMenuWindow(windows), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    Pump();
    // The list holds a single 0; a second call would make it "0,0".
    EXPECT_EQ(Eval("table.concat(results, ',')"), "0");
}

TEST_F(ShowContextMenuTest, OpensAtTheGivenPointScaledLikeTheEditor)
{
    // At scale 2 the script's point (10, 20) becomes (20, 40) in screen pixels.
    editor->SetScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(ScreenScaleOf(*editor), 2.0f);
    const int windows = juce::Desktop::getInstance().getNumComponents();
    ASSERT_EQ(Run("platformGUI.showContextMenu({ {'Item', id = 1} }, remember, { font = f, x = 10, y = 20 })"), "");
    Pump(200);
    juce::Component* menuWindow = OpenMenuWindow(windows);
    ASSERT_NE(menuWindow, nullptr);
    // The menu opens below the one-pixel target area at (20, 40) from the editor's top-left corner.
    const juce::Point<int> target = editor->getScreenPosition() + juce::Point<int>(20, 40);
    // The few pixels of tolerance leave room for the menu's own placement.
    EXPECT_NEAR(menuWindow->getScreenX(), target.x, 4);
    EXPECT_NEAR(menuWindow->getScreenY(), target.y + 1, 4);
}

TEST_F(ShowContextMenuTest, TheMenuLooksRight)
{
    const int windows = juce::Desktop::getInstance().getNumComponents();
    // One entry of each kind: header, ticked, plain and disabled items, a line, a submenu and a
    // spacer.
    ASSERT_EQ(
        Run("platformGUI.showContextMenu({"
            "  {'Oscillator'}, {'Sine', id = 1, checked = true}, {'Saw', id = 1}, {'Noise', id = 1, disabled = true},"
            "  {'-'}, {'Shape', submenu = { {'Soft', id = 1}, {'Hard', id = 1} }}, {'--'},"
            "  {'Delete module', id = 1} }, remember, { font = f, minWidth = 140 })"),
        "");
    Pump(200);
    juce::Component* menuWindow = OpenMenuWindow(windows);
    ASSERT_NE(menuWindow, nullptr);
    const juce::Image shot = kx4::testing::ShootComponent(*menuWindow, "widgets/context_menu.png", 2.0f);
    EXPECT_GE(menuWindow->getWidth(), 140);
    // The default body colour fills the middle of the menu.
    EXPECT_EQ(shot.getPixelAt(shot.getWidth() - 12, shot.getHeight() / 2).withAlpha(1.0f), juce::Colour(0xff333333));
}

TEST_F(ShowContextMenuTest, TheCallbackGetsTheNumberUnderTheLuaLockAndItsErrorsArePrinted)
{
    ASSERT_EQ(Run("return remember, function() error('menu broke') end, 42"), "");
    // The chunk's three results are at stack positions 1 to 3. The references keep the values
    // alive, so the stack can be cleared afterwards.
    LuaIntf::LuaRef remember(L, 1);
    LuaIntf::LuaRef broken(L, 2);
    LuaIntf::LuaRef notAFunction(L, 3);
    lua_settop(L, 0);
    auto look = MakeDefaultContextMenuLook();

    // This is the call the framework makes when a menu closes, with the number of the chosen item.
    ContextMenuCallback(*editor, remember, look).modalStateFinished(3);
    EXPECT_EQ(Eval("table.concat(results, ',')"), "3");

    ::testing::internal::CaptureStderr();
    ContextMenuCallback(*editor, broken, look).modalStateFinished(1);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 finds the text only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(printed.rfind("Error in menu callback:\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("menu broke"), std::string::npos);

    // The number 42 cannot be called; the choice is dropped without an error.
    ContextMenuCallback(*editor, notAFunction, look).modalStateFinished(2);

    // The editor is gone by the time the menu closes: nothing is called.
    auto pending = std::make_unique<ContextMenuCallback>(*editor, remember, look);
    editor.reset();
    pending->modalStateFinished(4);
    pending.reset();
    // The list still holds the 3 from the first call: the 4 sent after the editor's end was not
    // passed on.
    EXPECT_EQ(Eval("table.concat(results, ',')"), "3");
}

} // namespace
} // namespace orx::ui
