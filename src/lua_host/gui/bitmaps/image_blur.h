#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orx
{

/** Replaces every pixel of `destination` with the Gaussian blur of `source` around it: a 6 × 6 kernel of radius 3
    (weights exp(−(dx² + dy²) / 18) for dx, dy = −3..2, summing to 1) applied to each byte of the pixel; source
    pixels outside the image contribute nothing. Both images have the same size and format. */
void BlurImageInto(juce::Image& destination, const juce::Image& source);

} // namespace orx
