#pragma once

// The art under the resonator filter's object display: six boxes side by side, one per modelled object, each
// with a small picture of that object's modes, over which the panel draws its pointers and highlight.

#include <juce_graphics/juce_graphics.h>

namespace VoltariumArt
{

/** Box size of the strip in points; the panel's display component matches it. */
inline constexpr float kObjectBoxWidth = 23.0f;
inline constexpr float kObjectBoxHeight = 25.0f;
inline constexpr int kObjectCount = 6;

/** Paints the strip with its top-left box corner at `origin`. */
void PaintObjectStrip(juce::Graphics& g, juce::Point<float> origin);

} // namespace VoltariumArt
