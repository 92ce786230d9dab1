/*
 * Normalises typed text into a form a classic-locale stream can read, so the result doesn't depend
 * on the user's locale.
 */
#include "lua_host/formatters/number_parse.h"

#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace orx
{

std::optional<double> ReadNumber(const char* text, std::uint64_t length)
{
    if (text == nullptr)
    {
        return std::nullopt;
    }
    std::string cleaned;
    cleaned.reserve(static_cast<std::size_t>(length));
    for (std::uint64_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0)
        {
            continue;
        }
        // Only the first point counts: "1,234.5" becomes "1.234.5" and reads as 1.234.
        cleaned.push_back(c == ',' ? '.' : c);
    }
    std::istringstream in(cleaned);
    in.imbue(std::locale::classic());
    double number = 0.0;
    if (!(in >> number) || !std::isfinite(number))
    {
        return std::nullopt;
    }
    return number;
}

} // namespace orx
