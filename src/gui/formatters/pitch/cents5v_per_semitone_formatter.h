#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A fine-tune voltage on a scale of 5 V per semitone, in whole cents (20 per volt): "100 ct" at 5 V, "-7 ct",
    never "-0 ct" (thin spaces). */
class Cents5VPerSemitoneFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
