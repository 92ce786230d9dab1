/*
 * Sets up a viewport's scroll bars and manages contents it may own. Ownership is shared with the
 * base class, which deletes owned contents when another component replaces them; the safe pointer
 * then turns null, so both sides can delete without clashing.
 */
#include "lua_widgets/custom_viewport.h"

#include "lua_widgets/lua_colour.h"

namespace orx
{

CustomViewport::CustomViewport() : juce::Viewport(juce::String())
{
    // The look is a member and dies before the base class's bars, so the destructor has to take it
    // off them again.
    getVerticalScrollBar().setLookAndFeel(&scrollBarLook);
    getHorizontalScrollBar().setLookAndFeel(&scrollBarLook);
    setScrollBarThickness(kScrollBarThickness);
    SetScrollBarBackgroundColour(ui::RGBAToColour(kScrollBarBackgroundRGBA));
    // The constant is RGBA and the framework wants ARGB: 0x1f4b6aff becomes 0xff1f4b6a.
    SetThumbColour(ui::RGBAToColour(kThumbRGBA));
}

CustomViewport::~CustomViewport()
{
    delete ownedContents.getComponent();
    ownedContents = nullptr;
    // The bars must not outlive their look's installation.
    getVerticalScrollBar().setLookAndFeel(nullptr);
    getHorizontalScrollBar().setLookAndFeel(nullptr);
}

void CustomViewport::SetOwnedContents(juce::Component* contents)
{
    // Without this test the component would be deleted below and then shown.
    if (contents != nullptr && contents == ownedContents.getComponent())
        return;
    // Does nothing when the contents are already gone, since the pointer is then null.
    delete ownedContents.getComponent();
    ownedContents = nullptr;
    if (contents == nullptr)
        return;
    // Shown already without ownership: take it out first, so the framework takes it back with the delete flag.
    if (getViewedComponent() == contents)
        setViewedComponent(nullptr, false);
    setViewedComponent(contents, true);
    ownedContents = contents;
}

void CustomViewport::SetThumbColour(juce::Colour colour)
{
    getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, colour);
    getHorizontalScrollBar().setColour(juce::ScrollBar::thumbColourId, colour);
}

void CustomViewport::SetScrollBarBackgroundColour(juce::Colour colour)
{
    getVerticalScrollBar().setColour(juce::ScrollBar::backgroundColourId, colour);
    getHorizontalScrollBar().setColour(juce::ScrollBar::backgroundColourId, colour);
}

void CustomViewport::SetScrollBarAutoHide(bool autoHide)
{
    getVerticalScrollBar().setAutoHide(autoHide);
    getHorizontalScrollBar().setAutoHide(autoHide);
}

} // namespace orx
