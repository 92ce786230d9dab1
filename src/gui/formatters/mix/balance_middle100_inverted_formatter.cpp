/*
 * Negates the voltage and reuses the base class, so 5 V reads "100% / 0%".
 */
#include "gui/formatters/mix/balance_middle100_inverted_formatter.h"

namespace VoltariumGUI
{

std::string BalanceMiddle100InvertedFormatter::Format(double value, double position) const
{
    return BalanceMiddle100Formatter::Format(-value, position);
}

} // namespace VoltariumGUI
