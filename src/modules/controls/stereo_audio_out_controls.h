/*
 * Describes six kinds of knob for an output stage as compile-time constants: two for a channel
 * strip and four for the master stage. The strip entries are written once and serve four strips,
 * so the six entries stand for 2 x 4 + 4 = 12 knobs. Gains are linear with 5 V as unity, and the
 * effect amounts start at 0, so a new module sends nothing to either effect.
 */
#pragma once

// The output module's knobs: four channel strips named by their numbers, then the master stage's. The dry/wet knob
// starts fully wet and resets to the middle.

#include "duredod4/modules/stereo_audio_out_with_mixer.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct StereoAudioOutControls
{
    using DSP = nd4::StereoAudioOutWithMixer<4>;

    // Has the same range, start, reset and law as the master volume below. Change both if strip
    // and master are to keep feeling alike.
    static constexpr KnobControl<VoltariumGUI::DecibelsLin5VFormatter> kChannelGain{{.name = "In",
                                                                                     .key = "inChannelGain",
                                                                                     .start = 5.0f,
                                                                                     .minimum = 0.0f,
                                                                                     .maximum = 20.0f,
                                                                                     .reset = 5.0f,
                                                                                     .law = KnobLaw::SquareLaw}};
    // Zero is the centre, and a reset returns there.
    static constexpr KnobControl<VoltariumGUI::PanFormatter> kChannelPan{{.name = "Pan",
                                                                          .key = "inChannelPan",
                                                                          .start = 0.0f,
                                                                          .minimum = -5.0f,
                                                                          .maximum = 5.0f,
                                                                          .reset = 0.0f,
                                                                          .law = KnobLaw::Pan}};
    // Unity is 5 V, a quarter of the way up the value range. The upper part leaves room for up to
    // four times the level, about +12 dB.
    static constexpr KnobControl<VoltariumGUI::DecibelsLin5VFormatter> kVolume{{.name = "Volume",
                                                                                .key = "inGain",
                                                                                .start = 5.0f,
                                                                                .minimum = 0.0f,
                                                                                .maximum = 20.0f,
                                                                                .reset = 5.0f,
                                                                                .law = KnobLaw::SquareLaw}};
    static constexpr KnobControl<> kEffectAmount1{
        {.name = "FX 1", .key = "inEffectAmount1", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};
    static constexpr KnobControl<> kEffectAmount2{
        {.name = "FX 2", .key = "inEffectAmount2", .start = 0.0f, .minimum = 0.0f, .maximum = 10.0f}};
    // Uses the pan law on a range of 0 to 10, so its middle is 5 and not 0 as on the channel pan.
    static constexpr KnobControl<VoltariumGUI::PercentFormatter<nd4::units::LinearScale<10, 1>>> kDryWet{
        {.name = "Dry/Wet",
         .key = "inDryWetPassthrough",
         .start = 10.0f,
         .minimum = 0.0f,
         .maximum = 10.0f,
         .reset = 5.0f,
         .law = KnobLaw::Pan}};

    // The array must come after the knobs, because the initializer of a static member can name
    // only members declared above it.
    static constexpr const KnobFields* kKnobs[] = {&kChannelGain,   &kChannelPan,    &kVolume,
                                                   &kEffectAmount1, &kEffectAmount2, &kDryWet};
};

} // namespace VoltariumModules
