#pragma once

#include "gui/formatters/mix/balance_middle100_formatter.h"

namespace VoltariumGUI
{

/** BalanceMiddle100Formatter for a control that runs the other way: -5 V is "0% / 100%". */
class BalanceMiddle100InvertedFormatter : public BalanceMiddle100Formatter
{
public:
    std::string Format(double value, double position) const override;
};

} // namespace VoltariumGUI
