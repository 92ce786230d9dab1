/*
 * Describes two crossover knobs of equal range as compile-time constants. Values count octaves
 * from 261.63 Hz, so -4.7094316 is 10 Hz and 6.393856 is 22000 Hz.
 */
#pragma once

// The band splitter's crossover knobs: a semitone a step, a cent when fine.

#include "duredod4/modules/three_band_splitter.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct ThreeBandSplitterControls
{
    using DSP = nd4::ThreeBandSplitter<2, nd4::AnalogComputerLinkwitzRiley4<2>>;

    // One step of 1/12 octave takes 261.63 Hz to 277.18 Hz. The start comes from the DSP class,
    // but a reset goes to 0, which is 261.63 Hz.
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>, VoltariumGUI::NoteFormatter> kLowMid{
        {.name = "Low/Mid",
         .key = "inLowMidFreq",
         .start = DSP::kDefaultLowMid,
         .minimum = -4.7094316f,
         .maximum = 6.393856f,
         .reset = 0.0f,
         .step = 1.0 / 12.0,
         .fineStep = 1.0 / 1200.0}};
    static constexpr KnobControl<VoltariumGUI::HertzFormatter<nd4::units::Hertz>, VoltariumGUI::NoteFormatter> kMidHigh{
        {.name = "Mid/High",
         .key = "inMidHighFreq",
         .start = DSP::kDefaultMidHigh,
         .minimum = -4.7094316f,
         .maximum = 6.393856f,
         .reset = 0.0f,
         .step = 1.0 / 12.0,
         .fineStep = 1.0 / 1200.0}};

    static constexpr const KnobFields* kKnobs[] = {&kLowMid, &kMidHigh};
};

} // namespace VoltariumModules
