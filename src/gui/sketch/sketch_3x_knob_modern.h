#pragma once

#include "gui/sketch/sketch_control_knob.h"
#include "gui/sketch/sketch_knob_styles.h"

namespace VoltariumGUI
{

/** The definition knob "3x-knob-modern". */
class Sketch3xKnobModern : public SketchControlKnob
{
public:
    Sketch3xKnobModern() : SketchControlKnob(KnobStyle3xModern()) {}
};

} // namespace VoltariumGUI
