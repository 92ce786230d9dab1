#pragma once

#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

/** The bipolar reading of a macro knob, whose 0 to 10 V travel gives -5 to 5 V at its bipolar output:
    "-5.000V", "0.000V", "2.500V". */
class MacroBiVoltsFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double position) const override;
    float GetWidthInCharacters() const override { return 7.0f; }
};

} // namespace VoltariumGUI
