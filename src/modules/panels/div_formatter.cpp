/*
 * Finds the note value by comparing the switch position exactly with each table index, so 2.0
 * reads "1/8" while 2.5, -1 and NaN match nothing and read "?".
 */
#include "modules/panels/div_formatter.h"

#include <array>

namespace VoltariumGUI
{

std::string DivFormatter::Format(double value, double /*position*/) const
{
    static constexpr std::array<const char*, 7> kNames = {"1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
    {
        if (value == static_cast<double>(i))
            return kNames[i];
    }
    return "?";
}

} // namespace VoltariumGUI
