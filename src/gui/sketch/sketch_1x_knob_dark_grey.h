/*
 * Passes one fixed style preset to the shared knob class, which supplies the setters and the
 * module binding.
 */
#pragma once

#include "gui/sketch/sketch_control_knob.h"
#include "gui/sketch/sketch_knob_styles.h"

namespace VoltariumGUI
{

/** The definition knob "1x-knob-dark-grey". */
class Sketch1xKnobDarkGrey : public SketchControlKnob
{
public:
    Sketch1xKnobDarkGrey() : SketchControlKnob(KnobStyle1xDarkGrey()) {}
};

} // namespace VoltariumGUI
