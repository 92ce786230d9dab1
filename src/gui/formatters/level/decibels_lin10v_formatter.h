#pragma once

#include "gui/formatters/level/decibels_lin_formatter.h"

namespace VoltariumGUI
{

/** A gain voltage in decibels, where 10 V is 0 dB: "0.0dB" at 10 V, "-6.0dB" at 5 V. 0 V and below is "-∞ dB". */
class DecibelsLin10VFormatter : public DecibelsLinFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
