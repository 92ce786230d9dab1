/*
 * Joins the waveshape and sub FM knobs to the tuning knobs borrowed from OscillatorTuningControls.
 * Only the two added here are defined in this struct, so a tuning range has to be changed at its
 * shared source.
 */
#pragma once

// The compact oscillator's knobs besides the tuning ones (OscillatorTuningControls).

#include "duredod4/modules/compact_oscillator.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"
#include "modules/controls/oscillator_tuning_controls.h"

namespace VoltariumModules
{

struct CompactVCOControls
{
    using DSP = nd4::CompactOscillator;

    // Starts at the bottom of its range and names no reset, so the port is declared without a
    // default.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kShape{
        {.name = "Shape", .key = "inWaveshape", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kSubFM{
        {.name = "Sub FM", .key = "inSubFM", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};

    static constexpr const KnobFields* kKnobs[] = {&OscillatorTuningControls::kFrequency,
                                                   &OscillatorTuningControls::kFine, &OscillatorTuningControls::kHertz,
                                                   &kShape, &kSubFM};
};

} // namespace VoltariumModules
