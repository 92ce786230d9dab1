#pragma once

#include "gui/formatters/level/decibels_lin_formatter.h"

namespace VoltariumGUI
{

/** A bipolar gain voltage: the level of its magnitude as DecibelsLin5VFormatter writes it, followed by " (inv)"
    when the gain inverts the signal: "0.0dB" at 5 V, "0.0dB (inv)" at -5 V. */
class DecibelsLin5VWithPolarityInversionFormatter : public DecibelsLinFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 10.5f; }
};

} // namespace VoltariumGUI
