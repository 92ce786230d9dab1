/*
 * Loads two typefaces from files once, at construction, and makes fonts of the asked height from
 * them; a face that failed to load stays null, which the getters test on each call.
 */
#include "art_fonts.h"

#include <cstdio>

namespace VoltariumArt
{

ArtFonts::ArtFonts(const juce::File& fontFolder)
    : _medium(LoadFace(fontFolder.getChildFile("Roboto-Droid-Medium.ttf"))),
      _regular(LoadFace(fontFolder.getChildFile("Roboto-Droid-Regular.ttf")))
{}

juce::Typeface::Ptr ArtFonts::LoadFace(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.isEmpty())
    {
        std::fprintf(stderr, "panel art: could not read font %s\n", file.getFullPathName().toRawUTF8());
        return nullptr;
    }
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

juce::Font ArtFonts::Medium(float height) const
{
    // The fallback is bold, so that medium text still stands out from regular text without the
    // font file.
    return _medium != nullptr ? juce::Font(_medium).withHeight(height) : juce::Font(height, juce::Font::bold);
}

juce::Font ArtFonts::Regular(float height) const
{
    return _regular != nullptr ? juce::Font(_regular).withHeight(height) : juce::Font(height);
}

} // namespace VoltariumArt
