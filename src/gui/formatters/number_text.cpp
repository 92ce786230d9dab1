#include "gui/formatters/number_text.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace VoltariumGUI
{

std::string FixedNotation(double x, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(decimals < 0 ? 0 : decimals);
    out << x;
    return out.str();
}

std::string IntegerText(double integral)
{
    // Comfortably inside long long; beyond it the text is the stream's, as for infinities and NaN.
    constexpr double kLimit = 9.0e18;
    if (std::isfinite(integral) && std::fabs(integral) < kLimit)
    {
        return std::to_string(static_cast<long long>(integral));
    }
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << integral;
    return out.str();
}

} // namespace VoltariumGUI
