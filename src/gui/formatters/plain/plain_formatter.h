#pragma once

#include "gui/formatters/number_format.h"
#include "gui/formatters/value_formatter.h"

#include <cstdint>

namespace VoltariumGUI
{

/** The bare value with a fixed count of decimals and no unit: "0.25", "-1.50", never "-0.00". */
template <std::uint64_t Decimals>
class PlainFormatter : public ValueFormatter
{
public:
    std::string Format(double value, double /*position*/) const override
    {
        return FormatFixed(value, static_cast<int>(Decimals));
    }
    /** Sign, three digits, the point and the decimals. */
    float GetWidthInCharacters() const override { return 5.0f + static_cast<float>(Decimals); }
};

} // namespace VoltariumGUI
