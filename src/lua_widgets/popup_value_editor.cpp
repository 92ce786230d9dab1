/*
 * Puts a one-line text field into a drawn bubble and passes its key and focus events to a Lua
 * callback. The listener methods end in Notify, which takes the locks, checks the callback and
 * calls it with the event's name. The two drop methods empty the callback, one under the locks and
 * one without the Lua lock.
 */
#include "lua_widgets/popup_value_editor.h"

#include <cstdio>
#include <utility>

#include "lua_widgets/optional_lua_lock.h"
#include "lua_widgets/popup_value.h"
#include "platform/os/os_log.h"

namespace orx::ui
{

namespace
{
constexpr int kFieldLeft = 8;
constexpr float kOutlineThickness = 1.0f;
// SetText selects this many characters: all of any sensible text.
constexpr int kSelectAll = 10000;

} // namespace

PopupValueEditor::PopupValueEditor(const PopupStyle& style, LuaIntf::LuaRef callback_, MutexHandle luaLock_)
    : backgroundColour(style.backgroundColour), borderColour(style.borderColour), textColour(style.textColour),
      cursorColour(style.cursorColour), highlightColour(style.highlightColour), borderWidth(style.borderWidth),
      font(style.font), width(style.width), height(style.height), callback(std::move(callback_)),
      textField(juce::String(), 0), luaLock(luaLock_)
{
    textField.addListener(this);
    textField.setMultiLine(false, false);
    textField.setReturnKeyStartsNewLine(false);
    // Return and Escape stop at the field instead of going on to its parents.
    textField.setEscapeAndReturnKeysConsumed(true);
    textField.setScrollbarsShown(false);
    textField.setSelectAllWhenFocused(true);
    // The field's own background and outlines are transparent so that the bubble painted behind it
    // shows through.
    textField.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    textField.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textField.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // JUCE uses this colour for text added later, so it is set while the field is still empty.
    textField.setColour(juce::TextEditor::textColourId, textColour);
    textField.setColour(juce::CaretComponent::caretColourId, cursorColour);
    textField.setColour(juce::TextEditor::highlightColourId, highlightColour);
    // Cut to whole pixels, so 1.9 gives 1. This is the field's inner margin; the bubble's stroke
    // has its own fixed thickness.
    const int border = static_cast<int>(borderWidth);
    textField.setBorder(juce::BorderSize<int>(border));
    textField.setFont(font);
    textField.applyFontToAllText(font);
    textField.setBounds(kFieldLeft, 0, width - kFieldLeft, kBubbleHeight);
    addAndMakeVisible(textField);
    setSize(width, kBubbleHeight);
    setOpaque(false);
}

PopupValueEditor::~PopupValueEditor()
{
    // Done first, so that no event of the field reaches Notify while the editor is being taken
    // down.
    textField.removeListener(this);
    DropCallback();
}

void PopupValueEditor::SetText(const juce::String& text)
{
    textField.setText(text, true);
    // The end is clipped to the text's length: a text of 5 characters is selected from 0 to 5.
    textField.setHighlightedRegion({0, kSelectAll});
}

void PopupValueEditor::DropCallback()
{
    // The destructor comes here again after an earlier drop; with no valid reference held, neither
    // lock is taken.
    if (!callback.isValid())
    {
        callback = LuaIntf::LuaRef();
        return;
    }
    // The message lock comes before the Lua lock, as in Notify. Opposite orders on two threads
    // could leave each waiting for the other.
    const juce::MessageManagerLock messageLock;
    const OptionalLuaLock lock(luaLock);
    callback = LuaIntf::LuaRef();
}

void PopupValueEditor::DropCallbackUnlocked() noexcept
{
    // The handle is forgotten as well, so the destructor's DropCallback cannot lock it later.
    luaLock = nullptr;
    callback = LuaIntf::LuaRef();
}

void PopupValueEditor::paint(juce::Graphics& g)
{
    const juce::Path bubble = MakePopupBubble(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    g.setColour(backgroundColour);
    g.fillPath(bubble);
    g.setColour(borderColour);
    g.strokePath(bubble, juce::PathStrokeType(kOutlineThickness));
}

void PopupValueEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
    Notify("returnPressed");
}

void PopupValueEditor::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    Notify("escapePressed");
}

void PopupValueEditor::textEditorFocusLost(juce::TextEditor&)
{
    Notify("lostFocus");
}

void PopupValueEditor::Notify(const char* event)
{
    if (!callback.isValid())
        return;
    const juce::MessageManagerLock messageLock;
    // The guard keeps its own copy of the handle, so it can still unlock when the callback has
    // deleted this editor.
    const OptionalLuaLock lock(luaLock);
    // Asking for the type reads the Lua state, so it waits for the lock. A callback that is no
    // function is ignored.
    if (!callback.isFunction())
        return;
    // Keep the reference alive through the call, which may close this editor.
    const LuaIntf::LuaRef function = callback;
    try
    {
        function.call(event);
    }
    catch (const LuaIntf::LuaException& error)
    {
        // The framework's message loop has no one to hand the error to.
        kx4::os::LogText("Error in popup value editor callback:\n%s\n", error.what());
    }
}

} // namespace orx::ui
