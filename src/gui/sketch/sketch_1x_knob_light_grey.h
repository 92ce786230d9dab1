/*
 * Differs from the plain base knob only in the style preset it hands over, so behaviour changes
 * belong in SketchControlKnob.
 */
#pragma once

#include "gui/sketch/sketch_control_knob.h"
#include "gui/sketch/sketch_knob_styles.h"

namespace VoltariumGUI
{

/** The definition knob "1x-knob-light-grey". */
class Sketch1xKnobLightGrey : public SketchControlKnob
{
public:
    Sketch1xKnobLightGrey() : SketchControlKnob(KnobStyle1xLightGrey()) {}
};

} // namespace VoltariumGUI
