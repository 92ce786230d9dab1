#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A crossfade voltage 0..10 V as the share of each side: "100% / 0%" at 0 V, "50% / 50%" at 5 V,
    "0% / 100%" at 10 V. */
class MixMiddle50Formatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 10.0f; }
};

} // namespace VoltariumGUI
