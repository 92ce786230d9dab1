/*
 * Turns an oscillator's three frequency inputs into the text of its hertz, note and ratio
 * displays. The first two pass the pitch from UnifiedTuning::EffectivePitch to a shared formatter;
 * the ratio display works in hertz instead.
 */
#include "modules/panels/unified_tuning_displays.h"

#include "core/shared_value.h"
#include "gui/formatters/shared_formatters.h"

#include <cmath>

namespace VoltariumGUI
{
namespace
{

// The oscillator's own constants, in its single precision.
constexpr float kFineVoltsToOctaves = 0.016666668f;
constexpr float kMiddleC = 261.62558f;

using HertzText = HertzFormatter<nd4::units::Hertz>;
using RatioText = PlainFormatter<2ull>;

} // namespace

// Coarse and fine add in octaves, 5 V of fine being 5/60, one semitone. A hertz offset is linear,
// so the pitch goes to hertz and back: pitch 0 with an offset of 261.62558 Hz gives log2(2), one
// octave up.
double UnifiedTuning::EffectivePitch(double value) const
{
    if (!IsComplete())
        return value;
    float pitch = Voltarium::LoadShared(*fine) * kFineVoltsToOctaves + Voltarium::LoadShared(*frequency);
    const float offset = Voltarium::LoadShared(*hertz);
    if (offset != 0.0f)
        pitch = std::log2((std::exp2(pitch) * kMiddleC + offset) * 0.003822256f);
    return static_cast<double>(pitch);
}

std::string UnifiedTuningHertzDisplay::Format(double value, double position) const
{
    return sharedFormatter<HertzText>.Format(tuning.EffectivePitch(value), position);
}

float UnifiedTuningHertzDisplay::GetWidthInCharacters() const
{
    return sharedFormatter<HertzText>.GetWidthInCharacters();
}

std::string UnifiedTuningNoteDisplay::Format(double value, double position) const
{
    return sharedFormatter<NoteFormatter>.Format(tuning.EffectivePitch(value), position);
}

float UnifiedTuningNoteDisplay::GetWidthInCharacters() const
{
    return sharedFormatter<NoteFormatter>.GetWidthInCharacters();
}

// Stays in hertz without a log2, so an offset that takes the frequency below zero gives a negative
// ratio. Coarse at 1 V alone gives 523.25 Hz, a ratio of 2.
std::string UnifiedTuningRatioDisplay::Format(double /*value*/, double position) const
{
    if (!tuning.IsComplete())
        return "N/A";
    const float frequency = std::exp2(Voltarium::LoadShared(*tuning.fine) * kFineVoltsToOctaves +
                                      Voltarium::LoadShared(*tuning.frequency)) *
                                kMiddleC +
                            Voltarium::LoadShared(*tuning.hertz);
    const double ratio = static_cast<double>(frequency) * 0.00382225643297141;
    return sharedFormatter<RatioText>.Format(ratio, position) + ":1";
}

// The two extra characters are the ":1" suffix.
float UnifiedTuningRatioDisplay::GetWidthInCharacters() const
{
    return sharedFormatter<RatioText>.GetWidthInCharacters() + 2.0f;
}

} // namespace VoltariumGUI
