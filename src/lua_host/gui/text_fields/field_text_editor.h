#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orx
{

/** Hears what a script's text field reports beyond the framework's own notifications: the Tab key and moves of
    the visible part of the text. */
class TextFieldListener : public juce::TextEditor::Listener
{
public:
    /** Tab, with any modifiers, was pressed in the field; no tab character was inserted. */
    virtual void tabPressed(juce::TextEditor& field, bool shift) = 0;
    /** The visible part of the field's text moved or changed size; `area` is in text coordinates. */
    virtual void visibleAreaChanged(juce::TextEditor& field, juce::Rectangle<int> area) = 0;
};

/** The framework's text editor as the scripts' text fields use it. Tab goes to the field listener and counts as
    handled; inserted text (typed or pasted) is reported to the listener at once, ahead of the framework's own
    later notification; moves of the visible area are reported from the message loop, once they have settled.

    A field is held by `std::shared_ptr`. A script called from one of the field's handlers may remove the field:
    the handler keeps it alive until it returns, and the last release of a removed field happens from the message
    loop, after every caller up the stack (the framework's included) has returned. */
class FieldTextEditor : public juce::TextEditor,
                        public std::enable_shared_from_this<FieldTextEditor>,
                        private juce::ComponentListener,
                        private juce::AsyncUpdater
{
public:
    FieldTextEditor();
    ~FieldTextEditor() override;

    /** The listener that hears Tab, inserted text and the visible area; none (null) until set. */
    void SetFieldListener(TextFieldListener* listener) noexcept { fieldListener_ = listener; }

    /** The viewport that scrolls the text inside the field. */
    juce::Viewport& GetTextViewport() const noexcept { return *viewport_; }

    /** Set once the edit in this field is ending, so that a script ending it again from its own end callback
        removes it without a second call. */
    bool IsEnding() const noexcept { return ending_; }
    void MarkEnding() noexcept { ending_ = true; }

    /** Gives up the last hold on a field from the message loop when a message loop runs, else at once. */
    static void Release(std::shared_ptr<juce::TextEditor> field);

    bool keyPressed(const juce::KeyPress& key) override;
    void insertTextAtCaret(const juce::String& text) override;

private:
    void componentMovedOrResized(juce::Component&, bool, bool) override;
    void handleAsyncUpdate() override;

    TextFieldListener* fieldListener_ = nullptr;
    juce::Viewport* viewport_ = nullptr;
    juce::Rectangle<int> lastVisibleArea_;
    bool ending_ = false;
};

/** Keeps a field alive for the length of one of its handlers. */
class FieldHold
{
public:
    explicit FieldHold(std::shared_ptr<juce::TextEditor> field) : field_(std::move(field)) {}
    ~FieldHold() { FieldTextEditor::Release(std::move(field_)); }
    FieldHold(const FieldHold&) = delete;
    FieldHold& operator=(const FieldHold&) = delete;

private:
    std::shared_ptr<juce::TextEditor> field_;
};

} // namespace orx
