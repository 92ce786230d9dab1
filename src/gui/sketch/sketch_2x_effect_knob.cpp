/*
 * Paints a knob as a ring plus a pointer line stroked twice, in place of the base class's
 * painting. Each repaint reads the style, frame size, frame offset and position afresh, derives
 * the knob's square and the pointer angle from them, and keeps nothing between calls. The drawing
 * order matters, because later strokes cover earlier ones.
 */
#include "gui/sketch/sketch_2x_effect_knob.h"

#include "gui/sketch/sketch_knob_styles.h"
#include "resources/look/draw_scaled_image.h"

#include <cmath>

namespace VoltariumGUI
{

namespace
{

constexpr float kRadiansPerDegree = 0.017453292f;

} // namespace

Sketch2xEffectKnob::Sketch2xEffectKnob() : SketchControlKnob(KnobStyle2xEffect()) {}

void Sketch2xEffectKnob::paint(juce::Graphics& g)
{
    const KnobStyle& style = GetStyle();
    // The same square within the frame as every knob.
    const float d = static_cast<float>(style.diameter);
    const float frameWidth = static_cast<float>(GetFrameWidth());
    const float frameHeight = static_cast<float>(GetFrameHeight());
    const float cx = frameWidth * 0.5f + static_cast<float>(GetFrameDx());
    const float cy = frameHeight * 0.5f + static_cast<float>(GetFrameDy());
    const float top = (frameHeight - d) * 0.5f + static_cast<float>(GetFrameDy());
    const float left = (frameWidth - d) * 0.5f + static_cast<float>(GetFrameDx());

    // The bitmap is for styles with neither ring thickness nor ring colour. KnobStyle2xEffect has
    // a thickness of 3, so it skips this.
    if (GetImage().isValid() && style.ringThickness == 0.0f && style.ringColour == 0)
        DrawScaledImage(g, GetImage(), left, top);

    const float t = style.ringThickness;
    g.setColour(juce::Colour(style.pointerColour));
    // The stroke is centred on the ellipse, so the inset of half the thickness keeps the ring
    // inside the square: with d = 29 and t = 3 the ellipse is 26 wide and its outer edge 29.
    g.drawEllipse(left + t * 0.5f, top + t * 0.5f, d - t, d - t, t);

    // At position 0.5 this gives 0.5 * 300 - 150 = 0 degrees, which points straight up because x
    // adds the sine and y subtracts the cosine.
    const float angle = (static_cast<float>(GetPosition()) * (style.endAngle - style.startAngle) + style.startAngle) *
                        kRadiansPerDegree;
    const float radius = d * 0.5f;
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    juce::Path pointer;
    pointer.startNewSubPath(cx + radius * style.pointerStart * sine, cy - radius * style.pointerStart * cosine);
    pointer.lineTo(cx + radius * style.pointerEnd * sine, cy - radius * style.pointerEnd * cosine);

    g.setColour(_outlineColour);
    // Being 4 wider than the pointer, the outline shows 2 on each side. It must be stroked first
    // or it would hide the pointer.
    g.strokePath(pointer, juce::PathStrokeType(style.pointerThickness + 4.0f, juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::rounded));
    g.setColour(juce::Colour(style.pointerColour));
    g.strokePath(pointer, juce::PathStrokeType(style.pointerThickness, juce::PathStrokeType::mitered,
                                               style.pointerRoundCaps ? juce::PathStrokeType::rounded
                                                                      : juce::PathStrokeType::butt));
}

} // namespace VoltariumGUI
