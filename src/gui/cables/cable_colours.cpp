/*
 * Holds the fixed table of cable looks that drawing code picks from by index. The strokes and the
 * plug pictures of a colour sit in one entry, so they change together.
 */
#include "gui/cables/cable_colours.h"

namespace VoltariumGUI
{

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::array<CableColour, 8>& CableColours()
{
    // The order matters: kPulledCableColour is 4 and must keep pointing at the grey entry. Within
    // an entry the values follow the struct's fields, so the full plug comes before the hole plug.
    static const std::array<CableColour, 8> colours{{
        {juce::Colour(0xfffccf82), juce::Colour(0xffd69320), juce::Colour(0xff262626), "jack-connected-full-jaune",
         "jack-connected-hole-jaune"},
        {juce::Colour(0xff8fd1e9), juce::Colour(0xff4995b0), juce::Colour(0xff262626), "jack-connected-full-bleu",
         "jack-connected-hole-bleu"},
        {juce::Colour(0xffd8b8fb), juce::Colour(0xff9f69db), juce::Colour(0xff262626), "jack-connected-full-mauve",
         "jack-connected-hole-mauve"},
        {juce::Colour(0xff41ebd1), juce::Colour(0xff0a8c75), juce::Colour(0xff262626), "jack-connected-full-teal",
         "jack-connected-hole-teal"},
        {juce::Colour(0xffdadada), juce::Colour(0xffb2b2b2), juce::Colour(0xff262626), "jack-connected-full-gris",
         "jack-connected-hole-gris"},
        {juce::Colour(0xfff3807a), juce::Colour(0xffe4443c), juce::Colour(0xff262626), "jack-connected-full-rouge",
         "jack-connected-hole-rouge"},
        {juce::Colour(0xff79df7e), juce::Colour(0xff2d9d32), juce::Colour(0xff262626), "jack-connected-full-vert",
         "jack-connected-hole-vert"},
        {juce::Colour(0xffef98d4), juce::Colour(0xffde3fad), juce::Colour(0xff262626), "jack-connected-full-rose",
         "jack-connected-hole-rose"},
    }};
    return colours;
}

} // namespace VoltariumGUI
