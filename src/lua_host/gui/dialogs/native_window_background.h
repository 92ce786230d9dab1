#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** Gives the window's native X window a background in `colour`, so that the X server fills whatever the window
    has not painted yet (the moment it is mapped, an area exposed again) with that colour rather than white.
    Nothing when the window has no native window or there is no display. Message thread only. */
void SetNativeWindowBackground(juce::Component& window, juce::Colour colour);

} // namespace orx
