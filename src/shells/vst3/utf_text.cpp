/*
 * Converts text by way of whole code points: NextCodePoint decodes and checks UTF-8 for
 * Utf8ToUtf16, while Utf16ToUtf8 joins surrogate pairs and encodes by itself. Both stop at a zero
 * in the input or when the next character would not fit, and malformed input becomes U+FFFD rather
 * than an error.
 */
#include "shells/vst3/utf_text.h"

namespace kx4::vst3
{
namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at text[i], advancing i past it; malformed input gives U+FFFD for one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i) noexcept
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; a lower one is an overlong form, such as C0
    // 80 for zero, and is refused below.
    char32_t minimum = 0;
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    else
    {
        ++i;
        return kReplacement;
    }
    if (i + length > text.size())
    {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k)
    {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
        {
            // One byte is skipped, not the whole sequence, so what follows is read afresh: C3 41
            // gives U+FFFD and then A.
            ++i;
            return kReplacement;
        }
        // Six bits come in per byte: E2 82 AC grows from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    {
        ++i;
        return kReplacement;
    }
    i += length;
    return value;
}

} // namespace

void Utf8ToUtf16(std::string_view text, Steinberg::char16* out, std::size_t capacity) noexcept
{
    if (out == nullptr || capacity == 0)
        return;
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0')
    {
        const char32_t c = NextCodePoint(text, i);
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        // One unit is held back for the terminating zero: with a capacity of 4 and 2 written, a
        // single unit fits but a pair does not.
        if (written + units >= capacity)
            break;
        if (units == 2)
        {
            // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
            out[written++] = static_cast<Steinberg::char16>(0xD800 + ((c - 0x10000) >> 10));
            out[written++] = static_cast<Steinberg::char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            out[written++] = static_cast<Steinberg::char16>(c);
        }
    }
    out[written] = 0;
}

std::string Utf16ToUtf8(const Steinberg::char16* text, std::size_t maxUnits, std::size_t maxBytes)
{
    std::string result;
    if (text == nullptr)
        return result;
    // The limit is tested before the unit is read, so a full field without a zero is not overrun.
    for (std::size_t i = 0; i < maxUnits && text[i] != 0;)
    {
        char32_t c = text[i++];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            // A high surrogate without its partner leaves the next unit unread, to be decoded in
            // its own turn.
            if (i < maxUnits && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i++]) - 0xDC00);
            else
                c = kReplacement;
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            c = kReplacement;
        }
        char encoded[4];
        std::size_t length = 0;
        if (c < 0x80)
        {
            encoded[length++] = static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            encoded[length++] = static_cast<char>(0xC0 | (c >> 6));
            encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            encoded[length++] = static_cast<char>(0xE0 | (c >> 12));
            encoded[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            encoded[length++] = static_cast<char>(0xF0 | (c >> 18));
            encoded[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            encoded[length++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        // With 4 bytes allowed, a 2-byte character followed by a 3-byte one keeps just the first.
        if (result.size() + length > maxBytes)
            break;
        result.append(encoded, length);
    }
    return result;
}

} // namespace kx4::vst3
