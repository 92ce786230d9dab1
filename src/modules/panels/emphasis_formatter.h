#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** The ladder filter's resonance knob as the feedback factor it sets, 0.4 per volt: "4.3" at its top (10.75 V),
    three significant digits and at most two decimals. */
class EmphasisFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 4.0f; }
};

} // namespace VoltariumGUI
