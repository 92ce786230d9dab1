#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace orx
{

/** The smallest rectangle, on a grid of `granularity` pixels, that holds every pixel of the ARGB image with non-zero
    alpha; nothing when there is none. The rectangle may reach beyond the image on the right and bottom. */
std::optional<juce::Rectangle<int>> FindOpaqueArea(const juce::Image& image, int granularity);

/** A cleared image of the source's format and the area's size, holding the source's pixels of that area. */
juce::Image CopyImageArea(const juce::Image& source, juce::Rectangle<int> area);

} // namespace orx
