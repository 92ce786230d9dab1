#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A balance voltage -5..5 V where both sides are full in the middle: "100% / 0%" at -5 V, "100% / 100%" at
    0 V, "0% / 100%" at 5 V. */
class BalanceMiddle100Formatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 10.0f; }
};

} // namespace VoltariumGUI
