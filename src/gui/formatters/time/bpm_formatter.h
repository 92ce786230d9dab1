#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A tempo voltage (1 V per octave, 0 V is 60 beats per minute) in beats per minute with one decimal:
    "120.0 BPM" at 1 V (thin space). */
class BPMFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
