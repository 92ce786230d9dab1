/*
 * Gaining the focus arms `hasFocus_`; Return, Escape or losing the focus then leads to
 * StopEditing, which disarms it, moves the focus and calls the scripts under the Lua lock. Layout
 * is separate: the setters for frame, font and margins store their value first and then recompute
 * the vertical border from it.
 */
#include "lua_host/gui/text_fields/ng_text_editor.h"

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_call.h"
#include "platform/os/os_log.h"

namespace orx
{
namespace
{

// Passed by address through lua_cpcall and valid only during that call, because it lives in the
// frame of CallScripts. That frame also owns the text, so a Lua error that jumps out of the
// callback does not skip its destructor.
struct StopCall
{
    NGTextEditor* editor;
    const char* reason;
    juce::String text;
};

// callbacks.heavyControlCallback(editor, "_OnStoppedEditing", reason, text), when there is such a function. An
// error unwinds to the protected call in CallScripts, which reports it.
int CallHeavyControlCallback(lua_State* L)
{
    const auto* call = static_cast<const StopCall*>(lua_touserdata(L, 1));
    if (!lua_component_detail::PushCallback(L, "heavyControlCallback"))
        return 0;
    // The same pointer value that UniqueId returns, so a script can tell which editor stopped.
    lua_pushlightuserdata(L, call->editor);
    lua_pushstring(L, "_OnStoppedEditing");
    lua_pushstring(L, call->reason);
    lua_pushstring(L, call->text.toRawUTF8());
    lua_call(L, 4, 0);
    return 0;
}

} // namespace

NGTextEditor::NGTextEditor(std::shared_ptr<StateBinding> binding) : binding_(std::move(binding))
{
    setIndents(0, 0);
    setScrollbarsShown(false);
    setVisible(false);
    setPopupMenuEnabled(false);
    addListener(this);
    for (const int id : {backgroundColourId, outlineColourId, focusedOutlineColourId})
        setColour(id, juce::Colours::transparentBlack);
    setColour(highlightColourId, juce::Colour::fromRGB(0, 0, 255));
    setSelectAllWhenFocused(true);
}

NGTextEditor::~NGTextEditor()
{
    // Going away is no end of an edit the scripts hear of.
    hasFocus_ = false;
    removeListener(this);
}

void NGTextEditor::SetMargins(int left, int right)
{
    leftMargin_ = left;
    rightMargin_ = right;
    UpdateVerticalBorder();
}

void NGTextEditor::SetFrame(juce::Rectangle<int> bounds)
{
    setBounds(bounds);
    UpdateVerticalBorder();
}

void NGTextEditor::SetTextFont(const juce::Font& font)
{
    setFont(font);
    UpdateVerticalBorder();
}

void NGTextEditor::UpdateVerticalBorder()
{
    // With height 20 and a font height of 14.6, the font rounds to 15 and 5 pixels are spare: 2 go
    // above and 3 below. The bottom takes the remainder, so both parts always add up to the spare
    // height. A font taller than the editor gives negative borders.
    const int spare = getHeight() - static_cast<int>(getFont().getHeight() + 0.5f);
    setBorder(juce::BorderSize<int>(spare / 2, leftMargin_, spare - spare / 2, rightMargin_));
}

bool NGTextEditor::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::tabKey))
    {
        tabPressed();
        return true;
    }
    return juce::TextEditor::keyPressed(key);
}

void NGTextEditor::focusGained(FocusChangeType cause)
{
    hasFocus_ = true;
    juce::TextEditor::focusGained(cause);
}

void NGTextEditor::focusLost(FocusChangeType cause)
{
    // Setting the caret to where it already is collapses the selection. This comes before the
    // scripts are called, so they find it already cleared.
    if (clearSelectionOnFocusLost_)
        setCaretPosition(getCaretPosition());
    // False when StopEditing itself moved the focus, so an edit ended by Return reports "Enter"
    // without a "FocusLost" after it.
    if (hasFocus_)
        StopEditing("FocusLost");
    juce::TextEditor::focusLost(cause);
}

void NGTextEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (stopOnReturn_)
        StopEditing("Enter");
}

void NGTextEditor::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    StopEditing("Escape");
}

void NGTextEditor::StopEditing(const char* reason)
{
    // Cleared first: the focus moves below, and that must not stop the edit a second time.
    hasFocus_ = false;
    LuaComponent* owner = nullptr;
    for (auto* ancestor = getParentComponent(); ancestor != nullptr && owner == nullptr;
         ancestor = ancestor->getParentComponent())
        owner = dynamic_cast<LuaComponent*>(ancestor);
    if (owner != nullptr)
        owner->grabKeyboardFocus();
    else
        giveAwayKeyboardFocus();
    // Last, so the focus has already been handed on when the scripts run.
    CallScripts(reason);
}

void NGTextEditor::CallScripts(const char* reason)
{
    // Checked before the state pointer is used, since the pointer is stale once the state has
    // closed.
    if (binding_ == nullptr || !binding_->open)
        return;
    lua_State* L = binding_->L;
    const ScopedMutexLock lock(binding_->lock);
    // The text is copied here, so a callback that changes the editor still receives the text as it
    // was when the edit ended.
    StopCall call{this, reason, getText()};
    const int top = lua_gettop(L);
    // Protected, so that nothing the scripts do unwinds into the framework.
    if (lua_cpcall(L, CallHeavyControlCallback, &call) != 0)
        kx4::os::LogTextToOutput("Error calling callbacks.heavyControlCallback: %s\n",
                                       lua_component_detail::ErrorText(L));
    // A failed call leaves its error message on the stack; it is dropped only after the log line
    // has read it.
    lua_settop(L, top);
}

} // namespace orx
