#pragma once

// The four voltage knobs of the macro and voltage source modules, named by their numbers. The panel's own formatter
// shows the bipolar volts.

#include "duredod4/modules/macros.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct MacrosControls
{
    using DSP = nd4::Macros<4>;

    static constexpr KnobControl<PanelFormatter, VoltariumGUI::VoltsFormatter> kVoltage{
        {.name = "Voltage", .key = "inValue", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 5.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kVoltage};
};

} // namespace VoltariumModules
