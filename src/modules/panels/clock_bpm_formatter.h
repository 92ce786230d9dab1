#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A clock's tempo voltage (1 V per octave, 0 V is 60 beats per minute) as whole beats per minute: "120" at
    1 V. */
class ClockBPMFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 3.0f; }
};

} // namespace VoltariumGUI
