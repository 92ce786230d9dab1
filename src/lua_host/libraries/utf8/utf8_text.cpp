/*
 * Cleans, case-maps and compares UTF-8 text byte by byte, without locale or Unicode tables.
 * Sanitize walks the text with SequenceLength, copying well-formed sequences and replacing the
 * rest. Case mapping and comparison touch only ASCII letters and digits; bytes of longer sequences
 * are 0x80 or above, so they pass through unchanged.
 */
#include "lua_host/libraries/utf8/utf8_text.h"

namespace orx::utf8
{
namespace
{

// It takes three bytes, so replacing a single bad byte makes the output longer than the input.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool InRange(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// Length of the well-formed sequence at `at`, or 0; `valid` receives how many bytes form a valid prefix.
std::size_t SequenceLength(std::string_view text, std::size_t at, std::size_t& valid)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    // At least one byte counts as consumed even when the lead byte is bad; otherwise Sanitize
    // would loop forever.
    valid = 1;
    std::size_t length = 0;
    // These bounds apply to the second byte only. Raising the low one after E0 and F0 excludes
    // overlong forms, and lowering the high one after F4 excludes values above U+10FFFF. C0 and C1
    // could only start overlong forms, so they are no lead bytes at all.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (InRange(lead, 0xC2, 0xDF))
        length = 2;
    else if (lead == 0xE0)
        length = 3, low = 0xA0;
    else if (InRange(lead, 0xE1, 0xEC) || InRange(lead, 0xEE, 0xEF))
        length = 3;
    else if (lead == 0xED)
        length = 3, high = 0x9F; // no surrogates
    else if (lead == 0xF0)
        length = 4, low = 0x90;
    else if (InRange(lead, 0xF1, 0xF3))
        length = 4;
    else if (lead == 0xF4)
        length = 4, high = 0x8F;
    else
        return 0;

    // For E2 82 41 the second byte fits and valid becomes 2, then 41 fails. Sanitize writes one
    // replacement for the two bytes and goes on at 41, the letter A.
    for (std::size_t i = 1; i < length; ++i)
    {
        if (at + i >= text.size() || !InRange(byte(i), i == 1 ? low : 0x80, i == 1 ? high : 0xBF))
            return 0;
        valid = i + 1;
    }
    return length;
}

unsigned char Lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string Sanitize(std::string_view text)
{
    if (const auto end = text.find('\0'); end != std::string_view::npos)
        text = text.substr(0, end);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t valid = 0;
        if (const std::size_t length = SequenceLength(text, at, valid); length > 0)
        {
            out.append(text.substr(at, length));
            at += length;
        }
        else
        {
            out.append(kReplacement);
            at += valid;
        }
    }
    return out;
}

std::string ToUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return out;
}

std::string ToLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    return out;
}

bool NaturalLess(std::string_view a, std::string_view b)
{
    // Each text has its own index, because skipped zeros can put them at different places.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        if (IsDigit(a[i]) && IsDigit(b[j]))
        {
            // Compare the digit runs by value: skip leading zeros, then the longer run is larger, then digit by digit.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            // "a007" against "a12" leaves "7" and "12": one digit against two, so the first is
            // smaller. Runs are never converted to numbers, so their length cannot cause an
            // overflow.
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j;
            for (; i < endA; ++i, ++j)
            {
                if (a[i] != b[j])
                    return a[i] < b[j];
            }
            // Equal runs leave both indexes just past their digits, and the comparison goes on
            // with the text behind them.
            continue;
        }
        // Unsigned bytes make non-ASCII characters sort after ASCII ones.
        const unsigned char ca = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = Lower(static_cast<unsigned char>(b[j]));
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // At least one text is used up here, so the one with nothing left comes first: "a" before
    // "ab".
    return a.size() - i < b.size() - j;
}

} // namespace orx::utf8
