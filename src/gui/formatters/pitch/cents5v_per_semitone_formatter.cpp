/*
 * Adds half a cent away from zero and then truncates, so 0.33 V, or 6.6 cents, reads 7 and -0.33 V
 * reads -7.
 */
#include "gui/formatters/pitch/cents5v_per_semitone_formatter.h"

#include "gui/formatters/number_text.h"

#include <cmath>

namespace VoltariumGUI
{

std::string Cents5VPerSemitoneFormatter::Format(double value, double /*position*/) const
{
    const double cents = std::trunc(value * 20.0 + (value >= 0.0 ? 0.5 : -0.5));
    return IntegerText(cents) + kThinSpace + "ct";
}

} // namespace VoltariumGUI
