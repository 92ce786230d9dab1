#pragma once

// The VCA's bias knob; it resets to half way, above where it starts.

#include "duredod4/modules/multi_channel_vca.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct VCAControls
{
    using DSP = nd4::MultiChannelVCA<2>;

    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kBias{
        {.name = "Bias", .key = "inBias", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 5.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kBias};
};

} // namespace VoltariumModules
