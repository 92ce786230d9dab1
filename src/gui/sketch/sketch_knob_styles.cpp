/*
 * Builds every knob look through one helper, which starts from the default style and overwrites
 * selected fields; the others keep their defaults. Angles, ring colour and image name are fixed in
 * the helper, while the size, pointer and ring thickness come from each preset.
 */
#include "gui/sketch/sketch_knob_styles.h"

namespace VoltariumGUI
{

namespace
{

KnobStyle Preset(int diameter, juce::uint32 pointerColour, float ringThickness, float pointerThickness,
                 float pointerStart, float pointerEnd, bool pointerRoundCaps)
{
    KnobStyle style = DefaultKnobStyle();
    style.diameter = diameter;
    style.ringColour = 0;
    style.pointerColour = pointerColour;
    style.ringThickness = ringThickness;
    style.pointerThickness = pointerThickness;
    style.pointerStart = pointerStart;
    style.pointerEnd = pointerEnd;
    // The two angles are symmetrical about zero, so the middle of the 300 degree travel is at 0.
    style.startAngle = -150.0f;
    style.endAngle = 150.0f;
    style.pointerRoundCaps = pointerRoundCaps;
    style.imageName = "";
    return style;
}

} // namespace

// Equal start and end make the modern knobs' pointer a dot.
KnobStyle KnobStyle3xModern()
{
    return Preset(38, 0xffededed, 0.0f, 4.0f, 0.73684f, 0.73684f, true);
}

KnobStyle KnobStyle2xModern()
{
    return Preset(28, 0xffededed, 0.0f, 4.0f, 0.67857f, 0.67857f, true);
}

KnobStyle KnobStyle3xVintage()
{
    return Preset(38, 0xffededed, 0.0f, 2.0f, 0.87f, 0.75f, true);
}

KnobStyle KnobStyle2xVintage()
{
    return Preset(28, 0xffededed, 0.0f, 2.0f, 0.84f, 0.77f, true);
}

KnobStyle KnobStyle1xLightGrey()
{
    return Preset(16, 0xff474747, 0.0f, 1.0f, 0.98f, 0.25f, false);
}

KnobStyle KnobStyle1xDarkGrey()
{
    return Preset(16, 0xffdddddd, 0.0f, 1.0f, 0.98f, 0.25f, false);
}

KnobStyle KnobStyle2xEffect()
{
    // Pointer start 1 and end 0 are fractions of the radius, so the line runs from the rim, 14.5
    // from the centre, to the centre itself.
    return Preset(29, 0xffdfdfdf, 3.0f, 2.0f, 1.0f, 0.0f, false);
}

} // namespace VoltariumGUI
