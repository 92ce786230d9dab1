/*
 * Describes one knob that swings either side of zero as a compile-time constant and lists it in a
 * table of one.
 */
#pragma once

// The panner's position knob.

#include "duredod4/modules/panner.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct PannerControls
{
    using DSP = nd4::Panner;

    // Start and reset are both 0, the exact centre of -5 to 5.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<5, 1>>> kPan{
        {.name = "Pan",
         .key = "inPan",
         .start = 0.0f,
         .minimum = -5.0f,
         .maximum = 5.0f,
         .reset = 0.0f,
         .law = KnobLaw::Pan}};

    static constexpr const KnobFields* kKnobs[] = {&kPan};
};

} // namespace VoltariumModules
