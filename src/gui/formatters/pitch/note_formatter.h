#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** A 1 V per octave pitch as the nearest note with tuning arrows: ">C4<" at 0 V, ">>A4" and two en spaces
    about 20 cents flat of A4. */
class NoteFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 10.0f; }
};

} // namespace VoltariumGUI
