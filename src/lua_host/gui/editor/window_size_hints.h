#pragma once

// The least size a native window publishes in its size hints (WM_NORMAL_HINTS), which an LV2 host's X11 embedding
// reads as the least size it may give an embedded editor.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** Adds the least size (pixels) to the size hints of the peer's native window, keeping what the framework wrote
    there. Call it after each resize of the window: the framework writes the hints afresh as it resizes. */
void PublishMinimumWindowSize(juce::ComponentPeer& peer, int width, int height);

} // namespace orx
