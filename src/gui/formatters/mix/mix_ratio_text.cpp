/*
 * Joins two percentages that the callers have already rounded, since IntegerText would cut a
 * fraction off.
 */
#include "gui/formatters/mix/mix_ratio_text.h"

#include "gui/formatters/number_text.h"

namespace VoltariumGUI
{

std::string FormatMixRatio(double leftPercent, double rightPercent)
{
    return IntegerText(leftPercent) + "%" + kThinSpace + "/" + kThinSpace + IntegerText(rightPercent) + "%";
}

} // namespace VoltariumGUI
