#pragma once

#include "gui/sketch/sketch_control_knob.h"
#include "gui/sketch/sketch_knob_styles.h"

namespace VoltariumGUI
{

/** The definition knob "2x-knob-modern". */
class Sketch2xKnobModern : public SketchControlKnob
{
public:
    Sketch2xKnobModern() : SketchControlKnob(KnobStyle2xModern()) {}
};

} // namespace VoltariumGUI
