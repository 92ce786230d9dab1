#pragma once

#include "gui/sketch/sketch_control_knob.h"

namespace VoltariumGUI
{

/** The definition knob "2x-effect-knob": a thin ring and a pointer line with a dark outline, drawn over the panel
    image's knob body, so the pointer reads on light and dark bodies alike. */
class Sketch2xEffectKnob : public SketchControlKnob
{
public:
    Sketch2xEffectKnob();

    juce::Colour GetOutlineColour() const noexcept { return _outlineColour; }

    void paint(juce::Graphics& g) override;

private:
    juce::Colour _outlineColour{0xff494949};
};

} // namespace VoltariumGUI
