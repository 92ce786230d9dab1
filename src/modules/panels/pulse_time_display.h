#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** The pulse length (1 V per octave, 0 V is 1 ms) in milliseconds, or in seconds while the module's "x100"
    switch, read through the pointer, is on. */
class PulseTimeDisplay : public ValueFormatter
{
public:
    /** The module's "inX100" value; null reads as off. */
    const float* x100 = nullptr;

    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 8.0f; }
};

} // namespace VoltariumGUI
