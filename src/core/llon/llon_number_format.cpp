#include "core/llon/llon_number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orx::llon
{

namespace
{

constexpr std::uint64_t kPow10[] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull,
                                    10000000000000000000ull};

using Wide = unsigned __int128;

Wide Pow10Wide(int k)
{
    return k <= 19 ? Wide(kPow10[k]) : Wide(kPow10[19]) * kPow10[k - 19];
}

// The 15 significant digits of value (10^14 <= digits < 10^15) and the decimal exponent of the first, for
// 1e-8 <= value < 1e15, computed exactly: value = mantissa * 2^-shift, scaled by 10^(14 - exponent) in 128 bits
// (mantissa < 2^53 and 10^22 < 2^74) and rounded to nearest, ties to even.
void SignificantDigits(double value, std::uint64_t& digits, int& exponent)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52); // value is positive and normal in this range
    // The binary exponent gives the decimal one or one less; the loop below corrects it.
    const int binaryExponent = static_cast<int>(bits >> 52) - 1023;
    exponent = std::clamp(static_cast<int>(std::floor(binaryExponent * 0.30102999566398120)), -8, 14);

    for (;;)
    {
        const Wide scaled = Wide(mantissa) * Pow10Wide(14 - exponent);
        std::uint64_t whole = static_cast<std::uint64_t>(scaled >> shift);
        if (whole >= kPow10[15])
        {
            ++exponent;
            continue;
        }
        if (whole < kPow10[14])
        {
            --exponent;
            continue;
        }
        const Wide rest = scaled & ((Wide(1) << shift) - 1);
        const Wide half = Wide(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0))
            ++whole;
        if (whole == kPow10[15])
        {
            whole = kPow10[14];
            ++exponent;
        }
        digits = whole;
        return;
    }
}

// printf's "%.15g" in the "C" locale.
char* FormatFifteenDigits(char* out, double value)
{
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude))
    {
        // Integers below 10^15 are written whole; -0 keeps its sign.
        if (std::signbit(value))
            *out++ = '-';
        return std::to_chars(out, out + kMaxNumberLength, static_cast<std::uint64_t>(magnitude)).ptr;
    }
    if (!(magnitude >= 1e-8 && magnitude < 1e15))
        return std::to_chars(out, out + kMaxNumberLength, value, std::chars_format::general, 15).ptr;

    std::uint64_t digits;
    int exponent;
    SignificantDigits(magnitude, digits, exponent);
    if (exponent >= 15) // just below 10^15 and rounded up to it: exponential form, left to the general path
        return std::to_chars(out, out + kMaxNumberLength, value, std::chars_format::general, 15).ptr;

    char text[15];
    for (int i = 14; i >= 0; --i, digits /= 10)
        text[i] = static_cast<char>('0' + digits % 10);
    int count = 15;
    while (text[count - 1] == '0')
        --count;

    if (value < 0)
        *out++ = '-';
    if (exponent >= 0)
    {
        // Positional with an integer part; integers took the path above, so a fraction follows.
        const int whole = exponent + 1;
        std::memcpy(out, text, static_cast<std::size_t>(whole));
        out += whole;
        if (count > whole)
        {
            *out++ = '.';
            std::memcpy(out, text + whole, static_cast<std::size_t>(count - whole));
            out += count - whole;
        }
        return out;
    }
    if (exponent >= -4)
    {
        *out++ = '0';
        *out++ = '.';
        for (int i = exponent + 1; i < 0; ++i)
            *out++ = '0';
        std::memcpy(out, text, static_cast<std::size_t>(count));
        return out + count;
    }
    // d.ddde-XX; the exponent here is -5 to -8.
    *out++ = text[0];
    if (count > 1)
    {
        *out++ = '.';
        std::memcpy(out, text + 1, static_cast<std::size_t>(count - 1));
        out += count - 1;
    }
    *out++ = 'e';
    *out++ = '-';
    *out++ = '0';
    *out++ = static_cast<char>('0' - exponent);
    return out;
}

bool ReadsBackAs(const char* first, const char* last, double value)
{
    double read = 0.0;
    const auto result = std::from_chars(first, last, read);
    return result.ec == std::errc() && result.ptr == last && read == value;
}

} // namespace

char* FormatNumber(char* out, double value)
{
    const double magnitude = std::fabs(value);
    char* end = FormatFifteenDigits(out, value);
    // Whole numbers below 10^15 are exact already.
    if ((magnitude < 1e15 && magnitude == std::floor(magnitude)) || ReadsBackAs(out, end, value))
        return end;
    // The nearest fifteen-digit decimal is not always the same double; sixteen or seventeen digits always are.
    end = std::to_chars(out, out + kMaxNumberLength, value, std::chars_format::general, 16).ptr;
    if (ReadsBackAs(out, end, value))
        return end;
    return std::to_chars(out, out + kMaxNumberLength, value, std::chars_format::general, 17).ptr;
}

} // namespace orx::llon
