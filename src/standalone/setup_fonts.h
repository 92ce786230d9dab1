#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orx
{

/** The one font of the standalone program's own controls. The system substitutes a face when Helvetica is
    missing. */
inline juce::Font standaloneFont()
{
    return juce::Font("Helvetica", 12.0f, juce::Font::plain);
}

} // namespace orx
