#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <memory>

#include "core/base_services.h"

namespace orx
{

/** A free-standing text editor that the editor scripts make (`NGTextEditor()`), place into their components and
    style themselves. Lua refers to it without owning it: the component the script ran for deletes it when it goes
    (a call on the Lua value is refused from then on). Each edit, from gaining the keyboard focus to Return, Escape or the loss of the focus, ends with exactly
    one call of the scripts' `callbacks.heavyControlCallback`(editor id, "_OnStoppedEditing", reason, text), reason
    "Enter", "Escape" or "FocusLost".

    The editor listens to itself. Tab is taken and changes nothing. Message thread only; the call into the scripts
    holds the Lua lock given at registration, and is skipped once the state has been closed. */
class NGTextEditor : public juce::TextEditor, public juce::TextEditor::Listener
{
public:
    /** The state an editor calls into; `open` turns false when the state is closed. */
    struct StateBinding
    {
        lua_State* L = nullptr;
        MutexHandle lock = nullptr;
        bool open = true;
    };

    /** Publishes the global class `NGTextEditor` in the state, bound to it and to `lock` (its methods: UniqueId,
        SetParent, SetVisible, GrabKeyboardFocus, SetSelectAllOnFocus, SetClearSelectionOnFocusLost, SetFrame,
        SetText, SetFont, SetTextColor, SetBackgroundColor, SetHighlightColor, SetMargins). Called by the first
        component of a state, inside a protected call. */
    static void Register(lua_State* L, MutexHandle lock);

    explicit NGTextEditor(std::shared_ptr<StateBinding> binding);
    ~NGTextEditor() override;

    /** Left and right border, in pixels; the vertical border is then set again. */
    void SetMargins(int left, int right);
    /** Bounds, then the vertical border. */
    void SetFrame(juce::Rectangle<int> bounds);
    /** The font of text set or typed from now on, then the vertical border. */
    void SetTextFont(const juce::Font& font);
    void SetClearSelectionOnFocusLost(bool clear) noexcept { clearSelectionOnFocusLost_ = clear; }

    /** Ends the edit: the nearest enclosing Lua component takes the keyboard focus (the focus is released when
        there is none), then the scripts are told why. */
    void StopEditing(const char* reason);

    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

    /** Tab was pressed; nothing happens here. */
    virtual void tabPressed() {}

    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override {}

private:
    /** One line of text centred vertically: the height the font does not fill, split above and below. */
    void UpdateVerticalBorder();
    void CallScripts(const char* reason);

    std::shared_ptr<StateBinding> binding_;
    int leftMargin_ = 0;
    int rightMargin_ = 0;
    bool clearSelectionOnFocusLost_ = true;
    bool stopOnReturn_ = true;
    bool hasFocus_ = false;
};

} // namespace orx
