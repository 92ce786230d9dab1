#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A master-tuning voltage on a scale of 5 V per semitone as the frequency of A4 in whole hertz: "A=440" at
    0 V, "A=466" at 5 V. */
class StandardTuning5VPerSemitoneFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 5.0f; }
};

} // namespace VoltariumGUI
