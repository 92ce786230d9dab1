#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** An exponential resonance voltage as the bare factor 2^v with three significant digits: "1.00" at 0 V. */
class ResonanceFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 5.0f; }
};

} // namespace VoltariumGUI
