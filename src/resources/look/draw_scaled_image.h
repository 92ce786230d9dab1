#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VoltariumGUI
{

/** The factor from an image's pixels to drawing units: its "scaling" property, or 1 when that is 0 or absent
    (the image cache stores panel images at twice their drawn size with scaling 0.5). */
float GetImageScaling(const juce::Image& image);

/** Draws the image with its top-left corner at (x, y) in points, scaled by its "scaling" property and shifted by
    its "offset" property (an array of two numbers, in image pixels), without tinting it with the current brush.
    Nothing for a null image; with `onlyWhenVisible`, nothing when the image's area, one pixel larger, lies wholly
    outside the clip (which saves the transform for images off screen). */
void DrawScaledImage(juce::Graphics& g, const juce::Image& image, float x, float y, bool onlyWhenVisible = false);

} // namespace VoltariumGUI
