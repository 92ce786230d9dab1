// The NGTextEditor class: editors the scripts make, place and style themselves, which report each finished edit
// through callbacks.heavyControlCallback.

#include "text_field_fixture.h"

#include "lua_host/gui/text_fields/ng_text_editor.h"

namespace kx4::testing
{
namespace
{

// Adds a heavyControlCallback that logs its arguments. The id is logged as a comparison with
// editorId, so an entry starting with "true" means the callback named the editor Make created
// last.
class NGTextEditorTest : public TextFieldFixture
{
protected:
    void SetUp() override
    {
        TextFieldFixture::SetUp();
        // A return from the base SetUp does not end this one, so a missing state has to be checked
        // before a script is run in it.
        if (L == nullptr)
            return;
        Run("function callbacks.heavyControlCallback(id, what, reason, text) "
            "  note(id == editorId, what, reason, text) end");
    }

    /** Makes an editor from the scripts as `name`; the fixture's component, which the scripts run for, deletes it. */
    orx::NGTextEditor& Make(const std::string& name)
    {
        // The id is kept in a global so that both this function and the logging callback can read
        // it.
        Run(name + " = NGTextEditor() editorId = " + name + ":UniqueId()");
        // The Lua stack is used directly from here on, so the lock is held until the function
        // returns.
        orx::ScopedMutexLock held(lock);
        lua_getglobal(L, "editorId");
        // UniqueId hands out the editor's own address, which is why the userdata can be cast
        // straight to the editor.
        auto* editor = static_cast<orx::NGTextEditor*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return *editor;
    }
};

TEST_F(NGTextEditorTest, TakesTextFontColoursAndFocusFromTheScripts)
{
    orx::NGTextEditor& editor = Make("ed");
    // A new editor stays hidden until a script calls SetVisible.
    EXPECT_FALSE(editor.isVisible());
    Run(R"(
        ed:SetParent(platformGUI.getComponentRef())
        ed:SetFrame(0, 0, 100, 30)
        ed:SetFont(font15)
        ed:SetMargins(4, 6)
        ed:SetText('Grüße')
        ed:SetTextColor(0x11223344)
        ed:SetBackgroundColor(0x000000FF)
        ed:SetHighlightColor(0x0000FF80 + 2^32)
        ed:SetVisible(true)
        ed:GrabKeyboardFocus())");
    EXPECT_EQ(editor.getParentComponent(), component.get());
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows; "\x9fe" would be read as one escape.
    EXPECT_EQ(editor.getText(), juce::String(juce::CharPointer_UTF8("Gr\xc3\xbc\xc3\x9f" "e")));
    EXPECT_EQ(editor.getFont().getHeight(), 15.0f);
    // The order is top, left, bottom, right. The 15-pixel line leaves 15 of the 30 pixels, shared
    // as 7 above and 8 below; 4 and 6 are the margins the script set.
    EXPECT_EQ(editor.getBorder(), juce::BorderSize<int>(7, 4, 8, 6)); // one line centred in 30 pixels
    // RRGGBBAA from the script becomes AARRGGBB: 0x11223344 turns into 0x44112233. SetTextColor
    // sets the colour of highlighted text as well, so a selection does not change how the letters
    // look.
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId).getARGB(), 0x44112233u);
    EXPECT_EQ(editor.findColour(juce::TextEditor::highlightedTextColourId).getARGB(), 0x44112233u);
    EXPECT_EQ(editor.findColour(juce::TextEditor::backgroundColourId).getARGB(), 0xFF000000u);
    EXPECT_EQ(editor.findColour(juce::TextEditor::highlightColourId).getARGB(), 0x800000FFu); // modulo 2^32
    EXPECT_TRUE(editor.hasKeyboardFocus(false));
    // The range counts characters, not bytes: 'Grüße' has 5, though it takes 7 bytes in UTF-8.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 5)); // all selected on focus

    // A wrong argument raises a Lua error, and its message names the method that was called.
    const std::string refused = Eval("select(2, pcall(function() ed:SetTextColor('red') end))");
    EXPECT_NE(refused.find("SetTextColor"), std::string::npos) << refused;
    EXPECT_NE(Eval("select(2, pcall(function() ed:SetText('a\\0b') end))").find("zero byte"), std::string::npos);

    Press(juce::KeyPress(juce::KeyPress::tabKey, {}, '\t')); // taken, changes nothing
    EXPECT_TRUE(editor.hasKeyboardFocus(false));
    // Tab neither ends the edit nor calls the script.
    EXPECT_EQ(Log(), "");
}

// The editor sits in a plain component inside the Lua component, so the focus must pass over its
// direct parent to reach the enclosing LuaComponent.
TEST_F(NGTextEditorTest, ReturnReportsOnceAndGivesTheFocusToTheEnclosingLuaComponent)
{
    orx::NGTextEditor& editor = Make("ed");
    juce::Component plain; // a widget of the scripts' inside the component
    plain.setBounds(10, 10, 200, 60);
    component->addAndMakeVisible(plain);
    plain.addAndMakeVisible(editor);
    editor.setBounds(0, 0, 150, 24);
    Run("ed:GrabKeyboardFocus()");
    Type("Hi");
    PressReturn();
    // The report may come after the key press has returned, so the message loop runs until
    // something is logged.
    PumpUntil([this] { return !Log().empty(); });
    EXPECT_EQ(Log(), "true _OnStoppedEditing Enter Hi");
    EXPECT_TRUE(component->hasKeyboardFocus(false));
    // Clicking elsewhere afterwards ends no second edit.
    component->grabKeyboardFocus();
    Pump();
    // An unchanged log shows that the edit Return ended is not reported again as FocusLost.
    EXPECT_EQ(Log(), "true _OnStoppedEditing Enter Hi");
    // plain is a local that ends with this test body, while the component belongs to the fixture
    // and lives on, so the two are parted first.
    component->removeChildComponent(&plain);
}

TEST_F(NGTextEditorTest, EscapeAndTheLossOfTheFocusEachEndOneEdit)
{
    orx::NGTextEditor& editor = Make("ed");
    Run("ed:SetParent(platformGUI.getComponentRef()) ed:SetFrame(0, 0, 100, 24) ed:SetVisible(true) "
        "ed:SetText('abc') ed:GrabKeyboardFocus()");
    PressEscape();
    PumpUntil([this] { return !Log().empty(); });
    // Escape still reports the text here, unlike the text fields' endEdit, which passes nil after
    // Escape.
    EXPECT_EQ(Log(), "true _OnStoppedEditing Escape abc");
    ClearLog();

    // Taking the focus again starts the second edit, the one that the loss of the focus is to end.
    Run("ed:SetClearSelectionOnFocusLost(false) ed:GrabKeyboardFocus()");
    // A second editor in the same component serves just to take the focus away.
    juce::TextEditor elsewhere;
    component->addAndMakeVisible(elsewhere);
    elsewhere.grabKeyboardFocus();
    Pump();
    EXPECT_EQ(Log(), "true _OnStoppedEditing FocusLost abc");
    // With clearing switched off, the three characters selected when the focus arrived stay
    // selected after it has gone.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 3)); // kept, as asked
    component->removeChildComponent(&elsewhere);

    // An error in the script's callback is printed and the editor goes on.
    Run("function callbacks.heavyControlCallback() error('no') end ed:GrabKeyboardFocus()");
    ::testing::internal::CaptureStdout();
    PressEscape();
    Pump(50);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("no"), std::string::npos);
}

TEST_F(NGTextEditorTest, ACollectedScriptValueLeavesTheEditorOnScreen)
{
    orx::NGTextEditor& editor = Make("ed");
    // Lua runs a userdata's finalizer in one collection and frees its memory in a later one, so
    // two full collections take the script value through both. The editor reference stays valid
    // because the component, not the Lua value, deletes the editor.
    Run("ed:SetParent(platformGUI.getComponentRef()) ed:SetVisible(true) ed = nil editorId = nil "
        "collectgarbage() collectgarbage()");
    EXPECT_TRUE(editor.isShowing());
    // A nil parent is accepted and puts nothing into the component, so the first editor is still
    // its last child.
    Run("local other = NGTextEditor() other:SetParent(nil)");
    EXPECT_EQ(component->getChildComponent(component->getNumChildComponents() - 1), &editor);
}

TEST_F(NGTextEditorTest, AnEditorGoesWithTheDialogWhoseScriptsMadeItBeforeItsStateCloses)
{
    // A dialog's component owns its state; the editor its scripts made, focused and placed in it, goes with it.
    auto dialog = std::make_unique<orx::LuaComponent>(nullptr, nullptr, nullptr, 200, 100, 1.0f, nullptr, false, nullptr);
    lua_State* own = dialog->GetLuaState();
    ASSERT_EQ(luaL_dostring(own, "callbacks = callbacks or {} "
                                 "function callbacks.heavyControlCallback() calls = (calls or 0) + 1 end "
                                 "ed = NGTextEditor() id = ed:UniqueId()"),
              0);
    lua_getglobal(own, "id");
    // A SafePointer turns null when its component is deleted, so it can be tested after the dialog
    // has gone, when a plain pointer would dangle.
    juce::Component::SafePointer<orx::NGTextEditor> editor(static_cast<orx::NGTextEditor*>(lua_touserdata(own, -1)));
    lua_settop(own, 0);
    // The dialog goes into the fixture's component so that its editor is on screen and can take
    // the focus.
    component->addAndMakeVisible(*dialog);
    dialog->addAndMakeVisible(*editor);
    editor->grabKeyboardFocus();
    // The focus has to be there for the test to mean something: deleting a focused editor makes it
    // lose the focus while its dialog is being taken down.
    ASSERT_TRUE(editor->hasKeyboardFocus(false));
    // Destroys the component and, with it, the state, so own must not be used from here on.
    dialog.reset();
    EXPECT_EQ(editor, nullptr);
}

} // namespace
} // namespace kx4::testing
