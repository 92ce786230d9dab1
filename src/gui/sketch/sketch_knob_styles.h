#pragma once

#include "gui/knob/knob_style.h"

// The looks of the definition knobs. The knob body is part of the panel image, so each preset draws only its
// pointer (and the effect knob its ring): no ring colour, no bitmap, a travel from -150 to 150 degrees.

namespace VoltariumGUI
{

KnobStyle KnobStyle3xModern();
KnobStyle KnobStyle2xModern();
KnobStyle KnobStyle3xVintage();
KnobStyle KnobStyle2xVintage();
KnobStyle KnobStyle1xLightGrey();
KnobStyle KnobStyle1xDarkGrey();
KnobStyle KnobStyle2xEffect();

} // namespace VoltariumGUI
