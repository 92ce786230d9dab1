#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/base_services.h"
#include "lua_widgets/popup_style.h"
#include "platform/luaintf/LuaRef.h"

namespace orx::ui
{

/** The popup value's bubble holding a one-line text field. Return, Escape and the loss of focus call the script's
    callback with "returnPressed", "escapePressed" and "lostFocus"; an error in it is printed to the error stream.
    `style.width` × kBubbleHeight unscaled pixels. */
class PopupValueEditor : public juce::Component, private juce::TextEditor::Listener
{
public:
    /** `callback` is called (when it holds a function) under `luaLock` (when not null). */
    PopupValueEditor(const PopupStyle& style, LuaIntf::LuaRef callback, MutexHandle luaLock);
    ~PopupValueEditor() override;

    /** Replaces the text (the field hears of the change) and selects all of it, so typing replaces it. */
    void SetText(const juce::String& text);
    juce::String GetText() const { return textField.getText(); }

    /** Drops the callback under the Lua lock: nothing is called any more. */
    void DropCallback();
    /** Drops the callback without the Lua lock, for when the lock may be gone with its owner. A state closed already is
        not touched. */
    void DropCallbackUnlocked() noexcept;

    juce::TextEditor& GetTextField() noexcept { return textField; }

    void paint(juce::Graphics& g) override;

private:
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    void Notify(const char* event);

    juce::Colour backgroundColour;
    juce::Colour borderColour;
    juce::Colour textColour;
    juce::Colour cursorColour;
    juce::Colour highlightColour;
    float borderWidth;
    // A copy: the script's font value may be collected while the editor shows.
    juce::Font font;
    int width;
    int height;
    LuaIntf::LuaRef callback;
    juce::TextEditor textField;
    MutexHandle luaLock;
};

} // namespace orx::ui
