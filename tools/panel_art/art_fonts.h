#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VoltariumArt
{

/** The two faces of the art, read from the product's font folder so that the panels use the fonts the product
    ships. A face that cannot be read falls back to the framework's sans-serif. */
class ArtFonts
{
public:
    explicit ArtFonts(const juce::File& fontFolder);

    juce::Font Medium(float height) const;
    juce::Font Regular(float height) const;

private:
    static juce::Typeface::Ptr LoadFace(const juce::File& file);

    juce::Typeface::Ptr _medium;
    juce::Typeface::Ptr _regular;
};

} // namespace VoltariumArt
