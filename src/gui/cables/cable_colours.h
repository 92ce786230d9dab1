#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace VoltariumGUI
{

/** The look of one cable colour: the three strokes of a cable and the plug pictures at its ends. */
struct CableColour
{
    juce::Colour light;        ///< highlight stroke and plug ring
    juce::Colour dark;         ///< body stroke, plug ring and filled plug
    juce::Colour outline;      ///< outer stroke and outer plug ring
    const char* fullPlugImage; ///< drawn at an input end
    const char* holePlugImage; ///< drawn at an output end
};

/** The eight cable colours. A resting cable takes one from where its jacks sit on their panels; a pulled cable is
    always kPulledCableColour. */
const std::array<CableColour, 8>& CableColours();

/** Grey: the cable being pulled and its companions. */
inline constexpr std::size_t kPulledCableColour = 4;

} // namespace VoltariumGUI
