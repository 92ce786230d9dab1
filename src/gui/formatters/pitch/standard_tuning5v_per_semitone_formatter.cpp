/*
 * Divides by 60 because twelve semitones of 5 V make an octave; 5 V gives 466.16, which rounds to
 * 466.
 */
#include "gui/formatters/pitch/standard_tuning5v_per_semitone_formatter.h"

#include "gui/formatters/number_text.h"

#include <cmath>

namespace VoltariumGUI
{

std::string StandardTuning5VPerSemitoneFormatter::Format(double value, double /*position*/) const
{
    return "A=" + IntegerText(std::floor(440.0 * std::exp2(value / 60.0) + 0.5));
}

} // namespace VoltariumGUI
