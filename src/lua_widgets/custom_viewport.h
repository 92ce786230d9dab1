#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/look/scroll_bar_look.h"

namespace orx
{

/** The scrollable view that scripts make with `platformGUI.Viewport()`: thin bars with a blue rounded thumb on a
    dark background, drawn by its own `orx::ScrollBarLook`.

    It shows either a component it does not own (given through `SetParent`; it stays with its owner), or contents
    it owns (`SetOwnedContents`), which it deletes when they are replaced or when it is destroyed. Contents deleted
    by someone else meanwhile are only forgotten. */
class CustomViewport : public juce::Viewport
{
public:
    static constexpr int kScrollBarThickness = 10;
    static constexpr juce::uint32 kScrollBarBackgroundRGBA = 0x2d2d2dff;
    static constexpr juce::uint32 kThumbRGBA = 0x1f4b6aff;

    CustomViewport();
    ~CustomViewport() override;

    /** Deletes the current owned contents and shows `contents` (null: nothing), which the viewport then owns.
        Handing it its current contents again changes nothing. */
    void SetOwnedContents(juce::Component* contents);

    /** The owned contents, or null. Null also once the framework has deleted them because another viewed
        component took their place. */
    juce::Component* GetOwnedContents() const noexcept { return ownedContents.getComponent(); }

    /** Applies to both scroll bars. */
    void SetThumbColour(juce::Colour colour);
    void SetScrollBarBackgroundColour(juce::Colour colour);
    void SetScrollBarAutoHide(bool autoHide);

private:
    ScrollBarLook scrollBarLook;
    // A safe pointer, so contents the framework deleted on a change of viewed component are never deleted twice.
    juce::Component::SafePointer<juce::Component> ownedContents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomViewport)
};

} // namespace orx
