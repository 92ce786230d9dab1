#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The top-level component of the editor that the engine placed inside `window`: the one whose native window is a
    child of the window's own. Null when there is none, or no display to ask. */
juce::Component* findEmbeddedEditor(juce::Component& window);

/** Keeps the keyboard focus of a window in the engine's editor inside it: the window itself has no use for keys,
    and the editor's keys (the desktop keys, the computer keyboard) work from the moment the window shows, with no
    click into the editor first. The focus the window gets (from a window manager) goes on to the editor; and once
    the window shows, the editor takes the focus, for a desktop without a window manager, where no one gives it. No
    focus is taken while a modal component blocks the editor. Message thread only. */
class EmbeddedEditorFocus final : private juce::Timer
{
public:
    /** Starts trying to focus the editor of `window`, which must outlive this object. */
    explicit EmbeddedEditorFocus(juce::Component& window);
    ~EmbeddedEditorFocus() override;

    EmbeddedEditorFocus(const EmbeddedEditorFocus&) = delete;
    EmbeddedEditorFocus& operator=(const EmbeddedEditorFocus&) = delete;

    /** The window was given the focus: it goes on to the editor, once the framework has finished giving it. */
    void windowGainedFocus();

private:
    void timerCallback() override;
    /** Gives the editor the focus unless it is blocked or has it already; whether the editor has it now. */
    bool pass();

    juce::Component& window_;
    juce::Component::SafePointer<juce::Component> editor_;
    int triesLeft_ = 0;
};

} // namespace orx
