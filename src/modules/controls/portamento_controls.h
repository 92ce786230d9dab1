#pragma once

// The glide's knobs. Constant/proportional starts fully constant and resets to the middle.

#include "duredod4/modules/portamento.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct PortamentoControls
{
    using DSP = nd4::Portamento;

    // 5 ms .. 1 s.
    static constexpr KnobControl<VoltariumGUI::SecondsAndMillisFormatter> kRate{
        {.name = "Rate", .key = "inRate", .start = -4.0f, .minimum = -7.643856f, .maximum = 0.0f}};
    static constexpr KnobControl<> kConstProp{
        {.name = "CstProp", .key = "inConstProp", .start = -5.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kRate, &kConstProp};
};

} // namespace VoltariumModules
