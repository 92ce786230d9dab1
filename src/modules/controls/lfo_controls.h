/*
 * Declares the LFO's rate, pulse width, phase and randomness knobs for both wrapper and panel.
 * Each one starts at its reset value, so resetting them all restores the knobs of a new module.
 */
#pragma once

// The LFO's knobs.

#include "duredod4/modules/lfo.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct LFOControls
{
    using DSP = nd4::LFO;

    // Five octaves either way of the start, a ratio of 1024 from end to end.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::LowHertz>, VoltariumGUI::BPMFormatter>
        kFrequency{
            {.name = "Freq", .key = "inFrequency", .start = 0.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};
    // Covers the full 0 to 10, unlike the classic oscillator's pulse width, which stops at 0.5 and
    // 9.5.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kPulseWidth{
        {.name = "PW", .key = "inPulseWidth", .start = 5.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 5.0f}};
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kPhase{
        {.name = "Phase", .key = "inPhase", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 0.0f}};
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kRandom{
        {.name = "Random", .key = "inRandom", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kFrequency, &kPulseWidth, &kPhase, &kRandom};
};

} // namespace VoltariumModules
