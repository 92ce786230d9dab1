#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A dry/wet voltage 0..10 V where both sides are full in the middle: "100% / 0%" at 0 V, "100% / 50%" at
    2.5 V, "100% / 100%" at 5 V, "0% / 100%" at 10 V. */
class MixMiddle100Formatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 10.0f; }
};

} // namespace VoltariumGUI
