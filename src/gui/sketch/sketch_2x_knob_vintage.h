#pragma once

#include "gui/sketch/sketch_control_knob.h"
#include "gui/sketch/sketch_knob_styles.h"

namespace VoltariumGUI
{

/** The definition knob "2x-knob-vintage". */
class Sketch2xKnobVintage : public SketchControlKnob
{
public:
    Sketch2xKnobVintage() : SketchControlKnob(KnobStyle2xVintage()) {}
};

} // namespace VoltariumGUI
