// createModalWindow and the functions that act on the windows around the scripts' components.

#include "dialogs_fixture.h"
#include "modal_window_script.h"

namespace dialogs_test
{
namespace
{

class ModalWindow : public DialogsFixture
{
protected:
    // Clicks the middle of the modal window once it shows, and runs the loop until the window's callback has run.
    void ClickTheWindowUntilItsCallbackRuns()
    {
        // createModalWindow returns while its window is still open, unlike showModalDialog, so the
        // step is taken when the loop below runs.
        steps.When([] { return ShowingModal<orx::LuaDialogWindow>() != nullptr; },
                   [&] { hand.Click(ScreenCentre(*ShowingModal<orx::LuaDialogWindow>()->getContentComponent())); });
        // calledWith() is empty until a result is recorded. After 60 rounds the wait simply ends,
        // and it is the caller's check of the result that fails.
        for (int i = 0; i < 60 && Eval("calledWith()").empty(); ++i)
            Pump(30);
    }
};

// With four arguments the numbers are the content's size, and the window is centred on the editor.
// The results are joined with commas, so a callback run twice would read "7,7" and not "7".
TEST_F(ModalWindow, ClosingWithAResultCallsTheCallbackOnceWithIt)
{
    ASSERT_EQ(Run(kWindowScript), "");
    ASSERT_EQ(Run("window = platformGUI.createModalWindow('Settings', ended, 300, 200)"), "");
    auto* modal = ShowingModal<orx::LuaDialogWindow>();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->getContentComponent()->getWidth(), 300);
    EXPECT_EQ(modal->getContentComponent()->getHeight(), 200);
    EXPECT_EQ(modal->getScreenBounds().getCentre(), editor->getScreenBounds().getCentre());
    Pump(300);
    Shoot(*modal, "modal-window.png");

    EXPECT_EQ(Run("platformGUI.closeModalWindow(window, 7)"), "");
    Pump(50);
    EXPECT_EQ(Eval("calledWith()"), "7");
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(Eval("platformGUI.getComponentSize(window)"),
              "error: Trying to use component reference for a deleted object (cleanup bug in Lua)");
}

TEST_F(ModalWindow, TheCloseButtonAndAnyOtherEndCallTheCallbackWithMinusOne)
{
    ASSERT_EQ(Run(kWindowScript), "");
    // With seven arguments the first two numbers are the position, the next two the size, and the
    // last one asks for the close button that the style flags are checked for.
    ASSERT_EQ(Run("window = platformGUI.createModalWindow('Settings', ended, 40, 30, 200, 120, true)"), "");
    auto* modal = ShowingModal<orx::LuaDialogWindow>();
    ASSERT_NE(modal, nullptr);
    EXPECT_NE(modal->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);
    modal->closeButtonPressed();
    Pump(100);
    EXPECT_EQ(Eval("calledWith()"), "-1");
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(Eval("pcall(platformGUI.getComponentSize, window)"), // the content went with it
              "false Trying to use component reference for a deleted object (cleanup bug in Lua)");

    // The framework cancelling every modal window (as the editor does when it closes).
    ASSERT_EQ(Run("calls = {} window = platformGUI.createModalWindow('Settings', ended, 200, 120)"), "");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    Pump(100);
    // The record was emptied when the second window was made, so this -1 belongs to that window; a
    // late second call for the first one would show as "-1,-1".
    EXPECT_EQ(Eval("calledWith()"), "-1");
}

TEST_F(ModalWindow, ClosingFromInsideItsOwnComponentUsesItAsTheCurrentComponent)
{
    ASSERT_EQ(Run(kWindowScript), "");
    // The editor and the window share one callbacks table, so the script compares
    // getComponentRef() with window to learn which of them was pressed. Given a single argument,
    // closeModalWindow takes it as the result and closes the window around the current component.
    ASSERT_EQ(Run(R"(
        window = platformGUI.createModalWindow('Settings', ended, 200, 120)
        function callbacks.onMouseDown()
          if platformGUI.getComponentRef() == window then platformGUI.closeModalWindow(3) end
        end)"),
              "");
    ClickTheWindowUntilItsCallbackRuns();
    EXPECT_EQ(Eval("calledWith()"), "3");
    Pump(50);
    EXPECT_EQ(Eval("pcall(platformGUI.getComponentSize, window)"),
              "false Trying to use component reference for a deleted object (cleanup bug in Lua)");
}

// A window that its script closes on the press of a quick click (the release already on its way) leaves the
// framework with the button up: the next click on the editor is a click, not a drag.
TEST_F(ModalWindow, ClosedOnAPressItLeavesTheNextClickToTheEditor)
{
    ASSERT_EQ(Run(kWindowScript), "");
    // Presses on the window and on the editor arrive in the same function. Those outside the
    // window are counted, which later shows whether the click on the editor got through.
    ASSERT_EQ(Run(R"(
        editorPresses = 0
        window = platformGUI.createModalWindow('Settings', ended, 200, 120)
        function callbacks.onMouseDown()
          if platformGUI.getComponentRef() == window then
            platformGUI.closeModalWindow(5)
          else
            editorPresses = editorPresses + 1
          end
        end)"),
              "");
    ClickTheWindowUntilItsCallbackRuns();
    ASSERT_EQ(Eval("calledWith()"), "5");
    // The callback may have run while the window is still up or the button still counts as held,
    // so both have to be over before the editor is clicked.
    for (int i = 0; i < 50 && (juce::Desktop::getInstance().getMainMouseSource().isDragging() ||
                               juce::Component::getCurrentlyModalComponent() != nullptr);
         ++i)
        Pump(30);
    EXPECT_FALSE(juce::Desktop::getInstance().getMainMouseSource().isDragging())
        << "the framework still holds the button that closed the window";
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the window stayed";

    hand.Click(ScreenCentre(*editor));
    for (int i = 0; i < 60 && Eval("editorPresses") == "0"; ++i)
        Pump(30);
    EXPECT_EQ(Eval("editorPresses"), "1") << "the first click on the editor after the window closed was lost";
}

// The sizes refused are 0/0, which is not a number, 1/0, which is infinite, and negative ones. The
// last check makes three calls and reads "nil nil": in a list of expressions Lua cuts each call
// but the last to one value, nil if there is none, while the last adds just what it returns, here
// nothing.
TEST_F(ModalWindow, BadArgumentsAreRefusedWithAnError)
{
    ASSERT_EQ(Run(kWindowScript), "");
    struct Case
    {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"createModalWindow('t', ended, 1)",
         "createModalWindow: wrong number of arguments in function call; expected 4 to 7, got 3\n"},
        {"createModalWindow('t', 'ended', 100, 100)", "createModalWindow: expected function for 2nd argument, got string.\n"},
        {"createModalWindow('t', ended, 0/0, 100)", "createModalWindow: a window size must be a number of at least 0"},
        {"createModalWindow('t', ended, 100, -1)", "createModalWindow: a window size must be a number of at least 0"},
        {"closeModalWindow(platformGUI.getMainComponentRef(), 1)",
         "closeModalWindow: no DialogWindow top-level component found\n"},
        {"setWindowSizeLegacy(-3, 100)", "setWindowSizeLegacy: a window size must be a number of at least 0"},
        {"setWindowSizeLegacy(100, 1/0)", "setWindowSizeLegacy: a window size must be a number of at least 0"},
    };
    for (const Case& c : cases)
    {
        // The expected text need only be the start of the message, since the size errors are given
        // here without their ending.
        const std::string result = Eval(std::string("platformGUI.") + c.call);
        EXPECT_EQ(result.rfind(std::string("error: ") + c.error, 0), 0u) << c.call << " -> " << result;
    }
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    // Outside a dialog window these do nothing (and answer nothing).
    EXPECT_EQ(Eval("platformGUI.setWindowSizeLegacy(100, 100), platformGUI.startDraggingWindow(), "
                   "platformGUI.closeModalDialog('kept')"),
              "nil nil");
}

TEST_F(ModalWindow, SetWindowSizeLegacyGrowsTheWindowAroundItsCentreInsideTheDisplay)
{
    ASSERT_EQ(Run(kWindowScript), "");
    ASSERT_EQ(Run(R"(
        window = platformGUI.createModalWindow('Settings', ended, 300, 300)
        function callbacks.windowSizeChanged(w, h) told = w .. 'x' .. h end)"),
              "");
    auto* modal = ShowingModal<orx::LuaDialogWindow>();
    ASSERT_NE(modal, nullptr);
    const auto before = modal->getPosition();
    // The third argument names the component whose window is resized, as this call comes from
    // outside it. The script's windowSizeChanged must have run by the time the call returns: told
    // is read without pumping the loop in between.
    ASSERT_EQ(Run("platformGUI.setWindowSizeLegacy(400, 300, window)"), "");
    EXPECT_EQ(Eval("told"), "400x300");
    EXPECT_EQ(modal->getContentComponent()->getWidth(), 400);
    // The width grew by 400 - 300 = 100, so the left edge moves by half of that, 50, and the
    // centre stays. The height is the same, so the top does not move.
    EXPECT_EQ(modal->getPosition(), before - juce::Point<int>(50, 0));

    // Larger than the display: kept to the display and inside it.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_EQ(Run("platformGUI.setWindowSizeLegacy(100000, 200, window)"), "");
    EXPECT_EQ(modal->getContentComponent()->getWidth(), area.getWidth());
    EXPECT_GE(modal->getX(), area.getX());
    ASSERT_EQ(Run("platformGUI.closeModalWindow(window, 0)"), "");
}

TEST_F(ModalWindow, ADialogMayResizeItselfAndAnswersFromInsideAModalWindow)
{
    // showModalDialog from a modal window's component starts like one from the editor.
    ASSERT_EQ(Run(kWindowScript), "");
    // This script gets a state of its own, apart from the window's. Its windowSizeChanged is empty
    // but needed, since a dialog without one is not shown. The new size is read straight after the
    // resize, so 240x140 proves that it took effect within the call.
    SetDialog(R"lua(
        function callbacks.initModalDialog() return 200, 100 end
        function callbacks.windowSizeChanged(w, h) end
        function callbacks.onMouseDown()
          platformGUI.setWindowSizeLegacy(240, 140)
          local w, h = platformGUI.getComponentSize()
          platformGUI.closeModalDialog(w .. 'x' .. h)
        end)lua");
    ASSERT_EQ(Run(R"(
        window = platformGUI.createModalWindow('Settings', ended, 300, 200)
        function callbacks.onMouseDown()
          if platformGUI.getComponentRef() == window then answer = platformGUI.showModalDialog(DIALOG) end
        end)"),
              "");
    steps.When([] { return ShowingModal<orx::LuaDialogWindow>() != nullptr; },
               [&] { hand.Click(ScreenCentre(*ShowingModal<orx::LuaDialogWindow>()->getContentComponent())); });
    // Taken while the window's onMouseDown is still waiting inside showModalDialog: the dialog is
    // then the modal window on top, and a click on it lets that first call return.
    steps.When([] { return ShowingModal<orx::TempDialogWindow>() != nullptr; },
               [&] { hand.Click(ScreenCentre(*ShowingModal<orx::TempDialogWindow>()->getContentComponent())); });
    // The global answer stays nil until showModalDialog has returned into the window's onMouseDown
    // and its value is assigned.
    for (int i = 0; i < 100 && Eval("answer") == "nil"; ++i)
        Pump(30);
    EXPECT_EQ(Eval("answer"), "240x140");
    // The window outlives the dialog opened from it, and it still closes with a result of its own.
    ASSERT_EQ(Run("platformGUI.closeModalWindow(window, 1)"), "");
    EXPECT_EQ(Eval("calledWith()"), "1");
}

} // namespace
} // namespace dialogs_test
