#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** The knob's travel in percent, "0%" to "100%", whatever value it stands for. */
class KnobPercentFormatter2 : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 4.0f; }
};

} // namespace VoltariumGUI
