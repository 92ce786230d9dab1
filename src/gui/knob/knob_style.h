#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace VoltariumGUI
{

/** How a knob looks: an optional body bitmap, an optional vector ring and a vector pointer line whose angle
    follows the knob's travel. Each knob keeps its own copy. */
struct KnobStyle
{
    /** Size of the knob in points; its component starts as a square of this size. */
    int diameter = 34;
    /** ARGB colour of the ring; 0 for none. */
    juce::uint32 ringColour = 0;
    juce::uint32 pointerColour = 0xff000000;
    /** Stroke width of the ring; 0 for none. */
    float ringThickness = 0.0f;
    float pointerThickness = 2.0f;
    /** Inner and outer end of the pointer, as fractions of the radius. */
    float pointerEnd = 0.0f;
    float pointerStart = 0.62f;
    /** Pointer angles in degrees at travel 0 and travel 1: 0 is straight up, positive is clockwise. */
    float startAngle = -150.0f;
    float endAngle = 150.0f;
    /** Semicircular caps on the pointer line, else flat ones. */
    bool pointerRoundCaps = true;
    /** The body bitmap in the bitmap folder; empty for none. */
    std::string imageName = "knob-blue";
};

/** The style every knob preset starts from. */
KnobStyle DefaultKnobStyle();

} // namespace VoltariumGUI
