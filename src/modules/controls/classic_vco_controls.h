/*
 * Adds the pulse width and FM knobs to the shared tuning knobs and gathers them all in one list.
 * The tuning entries are the addresses of the declarations in OscillatorTuningControls, so editing
 * one there changes it here too.
 */
#pragma once

// The classic oscillator's knobs besides the tuning ones (OscillatorTuningControls).

#include "duredod4/modules/classic_oscillator.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"
#include "modules/controls/oscillator_tuning_controls.h"

namespace VoltariumModules
{

struct ClassicVCOControls
{
    using DSP = nd4::ClassicOscillator;

    // The range stops 0.5 short of 0 and 10, keeping the knob itself away from the two extremes of
    // the width.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kPulseWidth{
        {.name = "PW", .key = "inPulseWidth", .start = 5.0f, .minimum = 0.5f, .maximum = 9.5f, .reset = 5.0f}};
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kFMAmount{
        {.name = "FM Amount", .key = "inFMAmount", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 0.0f}};

    // Held by address, not copied, so the tuning knobs keep a single definition.
    static constexpr const KnobFields* kKnobs[] = {&OscillatorTuningControls::kFrequency,
                                                   &OscillatorTuningControls::kFine, &OscillatorTuningControls::kHertz,
                                                   &kPulseWidth, &kFMAmount};
};

} // namespace VoltariumModules
