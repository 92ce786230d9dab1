/*
 * Declares the single position knob, which starts at the lower end of 0 to 10. It names no reset,
 * so the port is declared without a default.
 */
#pragma once

// The crossfader's position knob.

#include "duredod4/modules/crossfader.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct CrossfaderControls
{
    using DSP = nd4::Crossfader<2, 4>;

    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kCrossfade{
        {.name = "Crossfade", .key = "inCrossfade", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kCrossfade};
};

} // namespace VoltariumModules
