#pragma once

#include "gui/formatters/level/decibels_lin_formatter.h"

namespace VoltariumGUI
{

/** A gain voltage in decibels, where 5 V is 0 dB: "0.0dB" at 5 V, "-6.0dB" at 2.5 V, "6.0dB" at 10 V. 0 V and below is
 * "-∞ dB". */
class DecibelsLin5VFormatter : public DecibelsLinFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
