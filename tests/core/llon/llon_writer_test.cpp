/*
 * Pins down the exact text that Llon::Serialize produces and that Llon::Deserialize turns it back
 * into the same value. It goes from single numbers, strings and keys to whole trees in the pretty
 * and compact forms, then to unknown kinds, stream state and the nesting limit. Serialize takes a
 * lenient flag first, which writes nil where it would otherwise throw, and a compact flag second.
 * SameValue compares the results with signed zeros kept apart and the compact flag ignored.
 */
#include "llon_test_support.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>

using orx::Llon;
using orx::llon_test::MakeTable;
using orx::llon_test::SameValue;

namespace
{

// Builds a chain of empty-ended tables from the inside out. The innermost table counts as a level,
// so the loop wraps it levels - 1 times: Nested(3) is {{{}}}.
Llon Nested(int levels)
{
    Llon value = Llon::MakeTable();
    for (int i = 1; i < levels; ++i)
        value = MakeTable({value});
    return value;
}

} // namespace

TEST(LlonWriter, NumbersTakeFifteenSignificantDigitsUnlessMoreAreNeededToReadBackExactly)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Fifteen digits are tried first and kept if they read back to the same double. So 0.1 stays
    // short, 1.0 / 3.0 needs sixteen digits and 0.1 + 0.2 needs seventeen. 1e15 turns to exponent
    // form because it has more integer digits than the fifteen allowed, while 1234567890123456
    // needs sixteen and is written in full. 9007199254740993 has no double of its own, so the
    // compiler already rounds it to the even neighbour that is expected here.
    const struct
    {
        double number;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {100000000.0, "100000000"},
        {1e15, "1e+15"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1234567890123456"},
        {9007199254740993.0, "9007199254740992"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {5e-324, "4.94065645841247e-324"},
        {inf, "1/0"},
        {-inf, "-1/0"},
        {std::numeric_limits<double>::quiet_NaN(), "0/0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const Llon number(c.number);
        EXPECT_EQ(number.Serialize(), c.text);
        EXPECT_EQ(number.Serialize(false, true), c.text);
        // Read back, alone and inside a table, to the same double.
        const Llon expected(c.number);
        // SameValue also compares signs, so "-0" must come back as negative zero, and it accepts
        // NaN as equal to NaN, which a plain comparison would not.
        EXPECT_TRUE(SameValue(Llon::Deserialize(std::string(c.text)), expected));
        // Inside the table the number is ended by the brace instead of by the end of input, which
        // is a separate case for the reader.
        EXPECT_TRUE(SameValue(Llon::Deserialize("{" + std::string(c.text) + "}").array.at(0), expected));
        // Infinities and NaN are spelled as divisions. strtod would stop at the slash and give 1,
        // -1 or 0, so they are left out.
        if (std::isfinite(c.number))
        {
            EXPECT_EQ(std::strtod(c.text, nullptr), c.number);
        }
    }
}

TEST(LlonWriter, StringsEscapeOnlyZeroLineBreaksQuoteAndBackslash)
{
    const struct
    {
        // A std::string, not a char pointer, because two of the values contain a zero byte.
        std::string value;
        const char* text;
    } cases[] = {
        {"", R"("")"},
        {std::string("a\0b", 3), R"("a\000b")"},
        {std::string("\0", 1) + "0", R"("\0000")"},
        {"line\nfeed\rreturn", R"("line\nfeed\rreturn")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"tab\t 'apostrophe' \x01\x7f\xC3\xA9\xFF", "\"tab\t 'apostrophe' \x01\x7f\xC3\xA9\xFF\""},
    };
    // Zero is written with all three digits, so a digit that follows cannot be taken for part of
    // the escape: a zero byte and the character 0 give "\0000". Tabs, control characters and bytes
    // above 127 go out unchanged.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Llon(c.value).Serialize(), c.text);
        EXPECT_EQ(Llon::Deserialize(std::string_view(c.text)).string, c.value);
    }

    // Covers all 256 byte values at once, as an item and under a key, so a byte that is written
    // raw but not read back the same cannot slip through in either form.
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    const Llon table = MakeTable({Llon(everyByte)}, {{"k", Llon(everyByte)}});
    EXPECT_TRUE(SameValue(Llon::Deserialize(table.Serialize()), table));
    EXPECT_TRUE(SameValue(Llon::Deserialize(table.Serialize(false, true)), table));
}

TEST(LlonWriter, KeysAreBareOnlyWhenLuaAndTheReaderTakeThemAsKeys)
{
    // A bare key needs the shape of an ASCII identifier and must not be a reserved word. The
    // reader itself takes nil, true and false as values, while words such as end matter to Lua.
    // The match is on the whole word and respects case, so nil_, End and True stay bare.
    const struct
    {
        const char* key;
        const char* text;
    } cases[] = {
        {"x", "x"},
        {"_a1", "_a1"},
        {"inAudio1", "inAudio1"},
        {"x y", R"(["x y"])"},
        {"1a", R"(["1a"])"},
        {"", R"([""])"},
        {"a-b", R"(["a-b"])"},
        {"caf\xC3\xA9", "[\"caf\xC3\xA9\"]"},
        {"q\"\n", R"(["q\"\n"])"},
        {"nil", R"(["nil"])"},
        {"true", R"(["true"])"},
        {"false", R"(["false"])"},
        {"end", R"(["end"])"},
        {"function", R"(["function"])"},
        {"until", R"(["until"])"},
        {"nil_", "nil_"},
        {"End", "End"},
        {"ends", "ends"},
        {"True", "True"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        const Llon table = MakeTable({}, {{c.key, Llon(1.0)}});
        EXPECT_EQ(table.Serialize(false, true), "{" + std::string(c.text) + "=1,}");
        EXPECT_EQ(table.Serialize(), "{\n  " + std::string(c.text) + " = 1,\n}");
        // Confirms that the bracketed and the bare spelling both lead back to the original key.
        EXPECT_TRUE(SameValue(Llon::Deserialize(table.Serialize()), table));
    }
    // Text written before reserved words were bracketed still reads.
    EXPECT_TRUE(
        SameValue(Llon::Deserialize("{end=1,until=2,}"), MakeTable({}, {{"end", Llon(1.0)}, {"until", Llon(2.0)}})));
}

TEST(LlonWriter, PrettyAndCompactForms)
{
    const Llon simple = MakeTable({Llon(1.0)}, {{"x", Llon(true)}});
    EXPECT_EQ(simple.Serialize(), "{\n  1,\n  x = true,\n}");
    EXPECT_EQ(simple.Serialize(false, true), "{1,x=true,}");

    // A patch-like tree: nested tables, a compact-flagged record whose contents follow it, nil items kept in the
    // array part and nil entries left out of the key part.
    Llon cv = MakeTable({Llon(0.0), Llon(1.0), MakeTable({Llon(2.0)}, {{"deep", Llon("v")}})});
    // The flag covers everything below it: cv is written on one line inside the pretty output,
    // including its nested table, whose own flag is not set.
    cv.compact = true;
    Llon onlyNils = Llon::MakeTable();
    // A table whose sole entry is nil. In pretty form its braces stand on separate lines with
    // nothing between them, in compact form it is {}.
    onlyNils.Index("gone");
    const Llon patch = MakeTable({MakeTable({Llon(), Llon("a")}), Llon::MakeTable()},
                                 {{"cv", cv}, {"empty", onlyNils}, {"name", Llon("n")}, {"skip", Llon()}});

    EXPECT_EQ(patch.Serialize(), "{\n"
                                 "  {\n"
                                 "    nil,\n"
                                 "    \"a\",\n"
                                 "  },\n"
                                 "  {},\n"
                                 "  cv = {0,1,{2,deep=\"v\",},},\n"
                                 "  empty = {\n"
                                 "  },\n"
                                 "  name = \"n\",\n"
                                 "}");
    EXPECT_EQ(patch.Serialize(false, true), "{{nil,\"a\",},{},cv={0,1,{2,deep=\"v\",},},empty={},name=\"n\",}");

    // What the reader gives back lacks the nil entries the writer skipped, so they are removed
    // here, or the key counts would differ. The nil at the start of the first nested table stays,
    // since dropping it would shift "a" to position 0.
    Llon expected = patch;
    expected.keys.erase("skip");
    expected.keys.at("empty").keys.clear();
    EXPECT_TRUE(SameValue(Llon::Deserialize(patch.Serialize()), expected));
    EXPECT_TRUE(SameValue(Llon::Deserialize(patch.Serialize(false, true)), expected));
}

TEST(LlonWriter, UnknownKindFailsOrIsWrittenAsNil)
{
    Llon bad;
    bad.kind = static_cast<Llon::Kind>(7);
    // The bad value sits between two good ones, so the strict call shows where writing stops and
    // the lenient call shows that it goes on to the 2.
    const Llon table = MakeTable({Llon(1.0), bad, Llon(2.0)});

    std::ostringstream out;
    try
    {
        table.Serialize(out);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "LLON: trying to serialize an value with an unknown type.");
    }
    EXPECT_EQ(out.str(), "{\n  1,\n  "); // what was written stays
    EXPECT_EQ(table.Serialize(true), "{\n  1,\n  nil,\n  2,\n}");
    EXPECT_EQ(bad.Serialize(true, true), "nil");
}

TEST(LlonWriter, StreamFormStaysInTheCLocale)
{
    std::ostringstream out;
    MakeTable({Llon(0.5)}).Serialize(out, false, true);
    // A new stream would print 0.666667 with its six digits. The fifteen digits here show that
    // Serialize leaves its precision set on the caller's stream, which affects whatever is written
    // next.
    out << ' ' << 2.0 / 3.0;
    EXPECT_EQ(out.str(), "{0.5,} 0.666666666666667");
    EXPECT_EQ(out.getloc(), std::locale::classic());
}

TEST(LlonNesting, DepthUpToTheLimitRoundTripsAndBeyondItFails)
{
    // The limit itself is allowed: 190 nested tables, counting the outermost, must be written and
    // read back in both forms.
    const Llon atLimit = Nested(Llon::kMaxDepth);
    for (bool compact : {false, true})
    {
        const std::string text = atLimit.Serialize(false, compact);
        EXPECT_TRUE(SameValue(Llon::Deserialize(text), atLimit));
    }

    const Llon beyond = Nested(Llon::kMaxDepth + 1);
    try
    {
        beyond.Serialize();
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "LLON: tables nested deeper than 190 levels in serialization.");
    }
    // The lenient writer puts nil in place of the table beyond the limit. That gives 190 opening
    // braces, the nil, and 190 closings: one in this line and 189 from the loop. With a limit of 2
    // the text would be {{nil,},}.
    std::string lenient = std::string(Llon::kMaxDepth, '{') + "nil,}";
    for (int i = 1; i < Llon::kMaxDepth; ++i)
        lenient += ",}";
    EXPECT_EQ(beyond.Serialize(true, true), lenient);

    // One brace too many and 100000 braces fail at the same place, just after brace 191, so
    // reading stops there however much input follows.
    for (std::size_t braces : {std::size_t(Llon::kMaxDepth + 1), std::size_t(100000)})
    {
        try
        {
            Llon::Deserialize(std::string(braces, '{'));
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Llon::Deserialize: tables nested deeper than 190 levels at character 191.");
        }
    }
    // Through named values as well.
    std::string named;
    // The loop includes the limit, which makes 191 tables, one more than allowed. The text is left
    // unclosed because the depth error should come first.
    for (int i = 0; i <= Llon::kMaxDepth; ++i)
        named += "{a=";
    EXPECT_THROW(Llon::Deserialize(named), std::runtime_error);
}
