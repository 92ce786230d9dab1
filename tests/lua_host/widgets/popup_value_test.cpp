/*
 * Creates value bubbles and their text-entry counterparts from Lua and checks size, position,
 * colours, events and lifetime. The tests run scripts through the shared widget fixture, then
 * fetch the native window behind a Lua global with Popup or Editor and inspect it directly. The
 * Lua handle and the window have separate lifetimes: a handle stays usable after its window is
 * gone and then yields a null component. Key and focus events go through the message queue, so a
 * test has to call Pump before it looks at what the callback received.
 */
#include "lua_widgets/scaled_popup_value.h"

#include <string>

#include "lua_widgets/scaled_popup_value_editor.h"
#include "lua_host/widgets/widget_fixture.h"
#include "platform/luaintf/LuaIntf.h"
#include "support/screenshot.h"

namespace orx::ui
{
namespace
{

class PopupValueTest : public testing::WidgetFixture
{
protected:
    // The global must hold a popup handle. It still refers to the handle after the pop, so the
    // pointer stays usable. The answer is null once the popup has been closed or destroyed.
    ScaledPopupValue* Popup(const char* global)
    {
        lua_getglobal(L, global);
        auto* handle = LuaIntf::get<ScaledPopupValue::LuaHandle*>(L, -1);
        lua_pop(L, 1);
        return handle->popup.getComponent();
    }

    ScaledPopupValueEditor* Editor(const char* global)
    {
        lua_getglobal(L, global);
        auto* handle = LuaIntf::get<ScaledPopupValueEditor::LuaHandle*>(L, -1);
        lua_pop(L, 1);
        return handle->editor.getComponent();
    }

    // The screen point the arrow tip of a popup window points at.
    static juce::Point<int> ArrowTip(const juce::Component& window)
    {
        // The tip is at the left edge, halfway down: for a window 25 high it is 12 rows below the
        // top-left corner.
        return window.getScreenPosition() + juce::Point<int>(0, window.getHeight() / 2);
    }

    static juce::Image Paint(juce::Component& window)
    {
        // The scale of 1 makes image pixels match the component's own coordinates, which the pixel
        // checks rely on.
        return window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    }
};

TEST_F(PopupValueTest, MissingKeysAndBadColoursAreRefused)
{
    MakeEditor();
    struct Case
    {
        const char* chunk;
        const char* error;
    };
    // These cover missing keys, values of the wrong type and an argument that is not a table, for
    // both kinds of window.
    const Case cases[] = {
        {"pluginGUI.createPopupValue{ x = 10, font = f }", "x, y are required."},
        {"pluginGUI.createPopupValue{ x = 10, y = 20 }", "font is required."},
        {"pluginGUI.createPopupValue{ x = 10, y = 20, font = 'Arial' }", "font must be a juce::Font object."},
        {"pluginGUI.createPopupValue{ x = 1, y = 2, font = f, textColor = 'white' }", "number expected, got string"},
        {"pluginGUI.createPopupValueEditor{ width = 80 }", "font is required."},
        {"pluginGUI.createPopupValueEditor{ font = f, cursorColor = {} }", "number expected, got table"},
        {"pluginGUI.createPopupValue(7)", "table expected, got number"},
    };
    const int windows = juce::Desktop::getInstance().getNumComponents();
    // The second Run belongs to the failure message and is evaluated only when the check fails.
    for (const Case& c : cases)
        EXPECT_NE(Run(c.chunk).find(c.error), std::string::npos) << c.chunk << ": " << Run(c.chunk);
    // A refused call must not leave a half-made window on the desktop.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows);
}

TEST_F(PopupValueTest, WithoutAnEditorComponentThereIsNoPopup)
{
    // The functions are declared without MakeEditor, so the script can call createPopupValue but
    // there is no component for the popup to belong to. The font is set by hand, to get past the
    // check for it.
    ScaledPopupValue::declare_lua(L);
    luaL_dostring(L, "return 1");
    lua_settop(L, 0);
    PushFontValue(L, juce::Font(12.0f));
    lua_setglobal(L, "f");
    EXPECT_NE(
        Run("pluginGUI.createPopupValue{ x = 1, y = 2, font = f }").find("No GUI is associated to this Lua state."),
        std::string::npos);
}

TEST_F(PopupValueTest, ThePopupIsScaledWithTheEditorAndPointsAtTheGivenPoint)
{
    struct Case
    {
        float scale;
        const char* extra;
        int width;
        int height;
    };
    // The base size is 65 by 25, and scaled sizes are cut to whole pixels: at 1.5 a width of 101
    // gives 151.5, so 151, and the height 37.5 becomes 37.
    const Case cases[] = {{1.0f, "", 65, 25}, {2.0f, "", 130, 50}, {1.5f, ", width = 101", 151, 37}};
    for (const Case& c : cases)
    {
        MakeEditor(c.scale);
        editor->setTopLeftPosition(100, 60);
        ASSERT_EQ(Run(std::string("p = pluginGUI.createPopupValue{ x = 40, y = 30.7, font = f") + c.extra + " }"), "");
        ScaledPopupValue* popup = Popup("p");
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isOnDesktop());
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->isAlwaysOnTop());
        EXPECT_EQ(popup->getWidth(), c.width) << c.scale;
        EXPECT_EQ(popup->getHeight(), c.height) << c.scale;
        // The expected point drops the fraction of y = 30.7 before scaling. At scale 2 it is (80,
        // 60) from the editor's corner, and the check below allows a distance of one pixel.
        const juce::Point<int> expected =
            editor->getScreenPosition() +
            juce::Point<int>(static_cast<int>(40 * c.scale), static_cast<int>(30 * c.scale));
        EXPECT_LE(ArrowTip(*popup).getDistanceFrom(expected), 1) << c.scale;
        // Closing twice and setting a text in between must not raise an error, because a script
        // may keep its handle after the popup is gone.
        ASSERT_EQ(Run("p:Close() p:SetText('after') p:Close()"), "");
        EXPECT_EQ(Popup("p"), nullptr);
        CloseState();
        OpenState();
    }
}

TEST_F(PopupValueTest, TheBubbleTakesItsColoursModuloTwoToThe32)
{
    MakeEditor();
    struct Case
    {
        const char* number;
        juce::Colour expected;
    };
    // Scripts give colours with alpha in the lowest byte, while juce::Colour has it in the
    // highest: 0xFF0000FF is opaque red, 0xffff0000. The number -1 wraps to 0xFFFFFFFF, opaque
    // white.
    const Case cases[] = {{"0xFF0000FF", juce::Colour(0xffff0000)},
                          {"-1", juce::Colour(0xffffffff)},
                          {"0", juce::Colours::transparentBlack}};
    for (const Case& c : cases)
    {
        // Without a border the sampled pixels show the background colour alone.
        ASSERT_EQ(Run(std::string("p = pluginGUI.createPopupValue{ x = 0, y = 0, font = f, borderWidth = 0,"
                                  " backgroundColor = ") +
                      c.number + " }"),
                  "");
        const juce::Image image = Paint(*Popup("p"));
        // In a bubble of 65 by 25 this point is inside the body, on the middle row.
        EXPECT_EQ(image.getPixelAt(40, 12), c.expected) << c.number;
        // The arrow: left of the body, on the middle line only.
        EXPECT_EQ(image.getPixelAt(1, 2), juce::Colours::transparentBlack) << c.number;
        ASSERT_EQ(Run("p:Close()"), "");
    }
}

TEST_F(PopupValueTest, AValueBubbleLooksRight)
{
    MakeEditor(2.0f);
    ASSERT_EQ(Run("p = pluginGUI.createPopupValue{ x = 0, y = 0, font = f, width = 90,"
                  " backgroundColor = 0x202020FF, borderColor = 0x6A6A6AFF, textColor = 0xE0E0E0FF }"
                  "p:SetText('-6.02 dB')"
                  "q = pluginGUI.createPopupValue{ x = 0, y = 0, font = f } q:SetText('A much too long value')"),
              "");
    const juce::Image shot = Paint(*Popup("p"));
    kx4::testing::SaveScreenshot(shot, "widgets/popup_value.png");
    // This one holds a text too long for the default width, so the picture shows how it is cut.
    kx4::testing::SaveScreenshot(Paint(*Popup("q")), "widgets/popup_value_cut.png");
    // The text is drawn in the body, in the text colour.
    bool text = false;
    // At scale 2 the bubble is 180 by 50; the search keeps away from the arrow and the edges. One
    // pixel of the exact text colour is enough, as the smoothed edges of the letters blend with
    // the background.
    for (int x = 20; x < shot.getWidth() - 10; ++x)
        for (int y = 10; y < 40; ++y)
            text = text || shot.getPixelAt(x, y) == juce::Colour(0xffe0e0e0);
    EXPECT_TRUE(text);
    ASSERT_EQ(Run("p:Close() q:Close()"), "");
}

TEST_F(PopupValueTest, TheEditorOpensAtTheOriginWithFocusAndReadsBackItsText)
{
    MakeEditor();
    editor->setTopLeftPosition(30, 40);
    ASSERT_EQ(Run("e = pluginGUI.createPopupValueEditor{ font = f }"), "");
    ScaledPopupValueEditor* window = Editor("e");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWidth(), 65);
    EXPECT_EQ(window->getHeight(), 25);
    // Without x and y the window points at the editor's top-left corner.
    EXPECT_LE(ArrowTip(*window).getDistanceFrom(editor->getScreenPosition()), 1);

    juce::TextEditor& field = window->GetInner().GetTextField();
    ASSERT_EQ(Run("e:SetText('440 Hz')"), "");
    EXPECT_EQ(Eval("e:GetText()"), "440 Hz");
    // All of it is selected, so typing replaces it.
    field.insertTextAtCaret("220");
    EXPECT_EQ(Eval("e:GetText()"), "220");
    // The first 8 columns are left to the arrow; the field takes the other 57 of the 65.
    EXPECT_TRUE(field.getBounds() == juce::Rectangle<int>(8, 0, 57, 25));
    ASSERT_EQ(Run("e:Close()"), "");
    // GetText may still be called on the handle after the window has closed.
    EXPECT_EQ(Eval("e:GetText()"), "");
}

TEST_F(PopupValueTest, TheEditorTellsTheScriptOfReturnEscapeAndLostFocus)
{
    MakeEditor();
    ASSERT_EQ(Run("events = {}"
                  "e = pluginGUI.createPopupValueEditor{ font = f, callback = function(what)"
                  "  events[#events + 1] = what end }"
                  "quiet = pluginGUI.createPopupValueEditor{ font = f }"),
              "");
    juce::TextEditor& field = Editor("e")->GetInner().GetTextField();
    juce::TextEditor& quietField = Editor("quiet")->GetInner().GetTextField();
    Pump(); // opening the second editor took the focus from the first
    // Empties the list after the pump, so the focus loss caused by opening the second editor is
    // not counted below.
    ASSERT_EQ(Run("events = {}"), "");
    // The editor without a callback gets the same three events. It must take them quietly, so the
    // list ends up with one set of three and not two.
    for (juce::TextEditor* f : {&field, &quietField})
    {
        f->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        f->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        f->focusLost(juce::Component::focusChangedDirectly);
    }
    Pump();
    EXPECT_EQ(Eval("table.concat(events, ',')"), "returnPressed,escapePressed,lostFocus");

    // Closed while losing the focus: the loss is not reported.
    ASSERT_EQ(Run("events = {}"), "");
    // The text field only posts a message for the loss here. The window is closed before Pump
    // delivers it, so the callback must not run.
    field.focusLost(juce::Component::focusChangedDirectly);
    ASSERT_EQ(Run("e:Close() quiet:Close()"), "");
    Pump();
    EXPECT_EQ(Eval("#events"), "0");
}

TEST_F(PopupValueTest, AnErrorInTheEditorCallbackIsPrintedAndTheEditorStays)
{
    MakeEditor();
    ASSERT_EQ(Run("e = pluginGUI.createPopupValueEditor{ font = f, callback = function() error('broken') end }"), "");
    ::testing::internal::CaptureStderr();
    Editor("e")->GetInner().GetTextField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // The callback runs during this pump, so the capture has to last until after it.
    Pump();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("broken"), std::string::npos) << printed;
    // The traceback shows that the error was caught with the Lua stack still in place, not just as
    // a message.
    EXPECT_NE(printed.find("stack traceback"), std::string::npos) << printed;
    EXPECT_NE(Editor("e"), nullptr);
    ASSERT_EQ(Run("e:Close()"), "");
}

TEST_F(PopupValueTest, PopupsCloseWithTheEditorComponent)
{
    MakeEditor();
    ASSERT_EQ(Run("p = pluginGUI.createPopupValue{ x = 0, y = 0, font = f }"
                  "events = {} e = pluginGUI.createPopupValueEditor{ font = f, callback = function(what)"
                  "  events[#events + 1] = what end }"),
              "");
    // Safe pointers turn null when their component is deleted; plain pointers would be left
    // dangling by the reset below.
    juce::Component::SafePointer<juce::Component> popup = Popup("p");
    juce::Component::SafePointer<juce::Component> valueEditor = Editor("e");
    editor.reset();
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(valueEditor, nullptr);
    Pump();
    // Being destroyed with the editor component is not reported to the script as a lost focus.
    EXPECT_EQ(Eval("#events"), "0");
    EXPECT_EQ(Run("p:SetText('x') p:Close() e:SetText('y') e:Close()"), "");
}

} // namespace
} // namespace orx::ui
