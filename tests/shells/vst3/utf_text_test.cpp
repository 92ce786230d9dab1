/*
 * Checks the conversions between UTF-8 and the UTF-16 text of VST 3, in both directions and with
 * limits that force a cut. The tables pin down that a cut falls between characters and that
 * malformed input turns into U+FFFD.
 */
#include "shells/vst3/utf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using kx4::vst3::Utf16ToUtf8;
using kx4::vst3::Utf8ToUtf16;

std::u16string Decode(const std::string& text, std::size_t capacity)
{
    // The filler makes a missing terminator visible: the '#' units would show up in the result.
    std::u16string out(capacity, u'#');
    Utf8ToUtf16(text, reinterpret_cast<Steinberg::char16*>(out.data()), capacity);
    return std::u16string(out.c_str());
}

TEST(UtfText, DecodesUtf8AndCutsAtCharacterBoundaries)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::size_t capacity;
        std::u16string expected;
    };
    // The capacity counts UTF-16 units with the terminator: "ab" and a surrogate pair need 2 + 2 +
    // 1 = 5, so a field of 4 keeps "ab". Some literals are split so that a hex escape does not
    // swallow the letter after it.
    const Case cases[] = {
        {"ASCII", "Macro 1", 128, u"Macro 1"},
        {"two-byte characters", "Gr\xC3\xBC\xC3\x9F", 128, u"Gr\u00FC\u00DF"},
        {"three-byte thin space", "3\xE2\x80\x89" "dB", 128, u"3\u2009dB"},
        {"four-byte character as a surrogate pair", "\xF0\x9F\x8E\xB9", 128, u"\U0001F3B9"},
        {"cut before a pair that does not fit", "ab\xF0\x9F\x8E\xB9", 4, u"ab"},
        {"cut to the field", "abcdef", 4, u"abc"},
        {"malformed bytes", "a\xFF" "b\xC3", 128, u"a\uFFFDb\uFFFD"},
        {"overlong encoding", "\xC0\xAF", 128, u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", 128, u"\uFFFD\uFFFD\uFFFD"},
        {"stops at a zero byte", std::string("ab\0cd", 5), 128, u"ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.text, c.capacity), c.expected) << c.what;

    // A title of 200 characters keeps 127 and its terminator.
    EXPECT_EQ(Decode(std::string(200, 'x'), 128), std::u16string(127, u'x'));
}

TEST(UtfText, EncodesUtf16AndCutsAtCharacterBoundaries)
{
    // Here maxBytes leaves out the terminator: 70 letters cut at 63 keep 63.
    const auto encode = [](const std::u16string& text, std::size_t maxBytes) {
        return Utf16ToUtf8(reinterpret_cast<const Steinberg::char16*>(text.c_str()), 128, maxBytes);
    };
    EXPECT_EQ(encode(u"Host", 63), "Host");
    EXPECT_EQ(encode(u"\u00FC\u2009\U0001F3B9", 63), "\xC3\xBC\xE2\x80\x89\xF0\x9F\x8E\xB9");
    EXPECT_EQ(encode(u"a\u00FC", 2), "a"); // the two-byte character does not fit
    EXPECT_EQ(encode(u"x\U0001F3B9", 4), "x");
    EXPECT_EQ(encode(std::u16string(1, u'\xD800') + u"a", 63), "\xEF\xBF\xBD" "a"); // unpaired surrogate
    EXPECT_EQ(encode(std::u16string(70, u'n'), 63), std::string(63, 'n'));
}

} // namespace
