/*
 * Declares the ladder filter's knobs, from which the wrapper makes the ports and the panel sets up
 * bubbles, taper and steps. Law and taper are separate settings: the law chooses the module's knob
 * declaration, while the taper only shapes the panel's knob. FM is the one knob here with the
 * square law, and resonance the one that names a taper.
 */
#pragma once

// The ladder filter's knobs. The slope starts at 10 (24 dB/oct) but resets to 0.

#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

// The slope's step follows from its scale: 10 / (5/18) is 36 steps, and at half a dB each they
// span 18 dB. With 24 dB/oct at 10, the lower end is therefore 6 dB/oct. The cutoff's ten octaves
// make 120 semitone steps.
struct LadderFilterControls
{
    using DSP = nd4::MultiChannelLadderFilter<2>;

    // A semitone a step, a cent when fine.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>, VoltariumGUI::NoteFormatter> kCutoff{
        {.name = "Cutoff",
         .key = "inCutoff",
         .start = 1.0f,
         .minimum = -4.0f,
         .maximum = 6.0f,
         .step = 1.0 / 12.0,
         .fineStep = 1.0 / 1200.0}};
    // The range goes past 10, up to 10.75, so code that reads this port must not assume the usual
    // limit of 10. The panel supplies the first bubble line's formatter; the second is named by
    // type.
    static constexpr KnobControl<PanelFormatter, VoltariumGUI::KnobPercentFormatter2> kResonance{
        {.name = "Resonance",
         .key = "inEmphasis",
         .start = 0.0f,
         .minimum = 0.0f,
         .maximum = 10.75f,
         .taper = VoltariumGUI::KnobTaper::Antilog1}};
    static constexpr KnobControl<PanelFormatter> kDrive{
        {.name = "Drive", .key = "inDrive", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f, .reset = 0.0f}};
    // Half a dB per octave a step, and no finer.
    static constexpr KnobControl<PanelFormatter> kSlope{{.name = "Slope",
                                                         .key = "inSlope",
                                                         .start = 10.0f,
                                                         .minimum = 0.0f,
                                                         .maximum = 10.0f,
                                                         .reset = 0.0f,
                                                         .step = 5.0 / 18.0,
                                                         .fineStep = 0.0}};
    // Starts and resets at 0, so a new module has no FM until the knob is turned up.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>,
                                 VoltariumGUI::DecibelsLin10VFormatter>
        kFM{{.name = "FM",
             .key = "inFMAmount",
             .start = 0.0f,
             .minimum = 0.0f,
             .maximum = 10.0f,
             .reset = 0.0f,
             .law = KnobLaw::SquareLaw}};
    // +-20 dB.
    static constexpr KnobControl<VoltariumGUI::DecibelsExpFormatter> kOutGain{{.name = "Out Gain",
                                                                               .key = "inOutputGain",
                                                                               .start = 0.0f,
                                                                               .minimum = -3.321928f,
                                                                               .maximum = 3.321928f,
                                                                               .reset = 0.0f}};

    // A new knob has to be added here as well as declared above, or code that walks the list
    // misses it.
    static constexpr const KnobFields* kKnobs[] = {&kCutoff, &kResonance, &kDrive, &kSlope, &kFM, &kOutGain};
};

} // namespace VoltariumModules
