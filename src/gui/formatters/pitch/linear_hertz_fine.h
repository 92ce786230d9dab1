#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A small linear frequency offset in hertz with two decimals and an explicit plus sign: "+1.50 Hz",
    "0.00 Hz", "-0.25 Hz" (thin spaces). */
class LinearHertzFine : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.5f; }
};

} // namespace VoltariumGUI
