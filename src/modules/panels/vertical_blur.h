#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VoltariumGUI
{

/** Fades a vertical profile: every row of an ARGB image becomes column 0 blurred over seven rows (weights 11, 14,
    16, 18, 16, 14, 11 in hundredths, rows past the edges left out) and scaled by 0.95, in every column. An image
    of any width, one column included, works; an image of another pixel format is left as it is, with one message
    on the error stream per process. */
void ApplyVerticalBlur(juce::Image& image);

} // namespace VoltariumGUI
