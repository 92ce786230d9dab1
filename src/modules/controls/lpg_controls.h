/*
 * Declares the gate's two CV levels, its bias and its ping level, all over 0 to 10. None of them
 * names a reset, so DeclareControl passes no default for the ports. The start values describe only
 * a newly made module.
 */
#pragma once

// The low-pass gate's knobs.

#include "duredod4/modules/lpg.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct LPGControls
{
    using DSP = nd4::LPG;

    // Starts fully up, as does the second level, so both knobs begin at the top of their range.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kCV1Level{
        {.name = "CV1", .key = "inCV1Level", .start = 10.0f, .minimum = 0.0f, .maximum = 10.0f}};
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kCV2Level{
        {.name = "CV2", .key = "inCV2Level", .start = 10.0f, .minimum = 0.0f, .maximum = 10.0f}};
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kBias{
        {.name = "Bias", .key = "inBias", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};
    // The square law without a reset selects the DeclareSquareLawKnob overload that takes only the
    // range.
    static constexpr KnobControl<VoltariumGUI::VoltsFormatter> kPingLevel{{.name = "Ping Lvl",
                                                                           .key = "inPingLevel",
                                                                           .start = 10.0f,
                                                                           .minimum = 0.0f,
                                                                           .maximum = 10.0f,
                                                                           .law = KnobLaw::SquareLaw}};

    static constexpr const KnobFields* kKnobs[] = {&kCV1Level, &kCV2Level, &kBias, &kPingLevel};
};

} // namespace VoltariumModules
