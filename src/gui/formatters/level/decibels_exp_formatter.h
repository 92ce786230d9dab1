#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** An exponential gain voltage (gain 2^v) in decibels, 6.02 dB per volt: "0.0dB" at 0 V, "6.0dB" at 1 V. */
class DecibelsExpFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
