#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** The ladder filter's slope knob (0 to 10 V) as its roll-off, 6 to 24 dB per octave: "15 dB/oct" at 5 V, three
    significant digits and at most one decimal. The blank is a thin space. */
class SlopeFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 9.0f; }
};

} // namespace VoltariumGUI
