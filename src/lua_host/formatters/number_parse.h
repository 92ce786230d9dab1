#pragma once

#include <cstdint>
#include <optional>

namespace orx
{

/** The number at the start of a value text as a person types it: every white-space character is ignored, a comma
    is read as the decimal point, and whatever follows the number (a unit) is ignored: "50%" gives 50, " -6,5 dB"
    gives -6.5. Empty when the text does not start with a number or the number is beyond a double. */
std::optional<double> ReadNumber(const char* text, std::uint64_t length);

} // namespace orx
