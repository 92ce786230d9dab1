/*
 * Describes the delay's time, feedback and filter knobs once for both of their readers.
 * DeclareControl takes each knob's name, range, reset and law to declare the port, while the panel
 * takes the formatters and steps. The delay time keeps the default linear law; the other three ask
 * for the square law.
 */
#pragma once

// The delay's knobs. The filters reset to where they start: fully open, which switches them off.

#include "duredod4/modules/audio_delay.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

// Delay times are log2 of seconds, so the start of 0 is 1 s and the 13 octaves make 104 coarse
// steps of 64 fine ones each. Cutoffs are octaves from middle C, about 261.63 Hz: 261.63 *
// 2^6.393856 is 22000 Hz. A new limit in hertz has to be converted as log2(hertz / 261.63).
struct AudioDelayControls
{
    using DSP = nd4::AudioDelay<20, 2>;

    // 1/1024 s .. 8 s; an eighth of an octave a step, a 512th when fine.
    static constexpr KnobControl<VoltariumGUI::SecondsAndMillisFormatter> kDelay{{.name = "Delay",
                                                                                  .key = "inDelayTime",
                                                                                  .start = 0.0f,
                                                                                  .minimum = -10.0f,
                                                                                  .maximum = 3.0f,
                                                                                  .reset = 0.0f,
                                                                                  .step = 0.125,
                                                                                  .fineStep = 0.001953125}};
    // A new module starts with no feedback, but a reset goes to 5, the middle of the range. The
    // two formatters fill two bubble lines for the same value.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>,
                                 VoltariumGUI::DecibelsLin10VFormatter>
        kFeedback{{.name = "FB",
                   .key = "inFeedbackAmount",
                   .start = 0.0f,
                   .minimum = 0.0f,
                   .maximum = 10.0f,
                   .reset = 5.0f,
                   .law = KnobLaw::SquareLaw}};
    // 20 Hz .. 22000 Hz (off).
    static constexpr KnobControl<PanelFormatter> kLowPass{{.name = "LPF",
                                                           .key = "inLowPassCutoff",
                                                           .start = 6.393856f,
                                                           .minimum = -3.7094316f,
                                                           .maximum = 6.393856f,
                                                           .reset = 6.393856f,
                                                           .law = KnobLaw::SquareLaw}};
    // 15 Hz (off) .. 15000 Hz.
    static constexpr KnobControl<PanelFormatter> kHighPass{{.name = "HPF",
                                                            .key = "inHighPassCutoff",
                                                            .start = -4.1244693f,
                                                            .minimum = -4.1244693f,
                                                            .maximum = 5.841315f,
                                                            .reset = -4.1244693f,
                                                            .law = KnobLaw::SquareLaw}};

    // Pointers to the common base let knobs with different formatter types share one array. A knob
    // left out is not seen by code that walks the list.
    static constexpr const KnobFields* kKnobs[] = {&kDelay, &kFeedback, &kLowPass, &kHighPass};
};

} // namespace VoltariumModules
