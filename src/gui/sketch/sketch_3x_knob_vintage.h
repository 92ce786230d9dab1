#pragma once

#include "gui/sketch/sketch_control_knob.h"
#include "gui/sketch/sketch_knob_styles.h"

namespace VoltariumGUI
{

/** The definition knob "3x-knob-vintage". */
class Sketch3xKnobVintage : public SketchControlKnob
{
public:
    Sketch3xKnobVintage() : SketchControlKnob(KnobStyle3xVintage()) {}
};

} // namespace VoltariumGUI
