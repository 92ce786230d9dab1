/*
 * Checks the text helpers behind the Lua `utf8` table: repairing ill-formed UTF-8, natural
 * ordering and splitting command lines. These are called directly from C++ with tables of cases,
 * and each check prints its input so that a failing row can be told apart. The last test goes
 * through a Lua state and shows the same repair and ordering rules from the script's side.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lua_host/libraries/utf8/command_line.h"
#include "lua_host/libraries/utf8/utf8_text.h"
#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

TEST(Utf8TextTest, SanitizeReplacesEachIllFormedPartAndStopsAtZero)
{
    struct Case
    {
        // A std::string rather than a pointer, because one input holds a zero byte and needs its
        // length of 7 given.
        std::string in;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // One replacement stands for each longest part that could begin a valid sequence. E2 82 is
    // such a beginning and gives one; A0 may not follow ED, so those three bytes give three. The
    // literal is split after \xFF because the b would otherwise be read as another hex digit.
    for (const Case& c : std::vector<Case>{
             {"plain", "plain"},
             {std::string("abc\0def", 7), "abc"},
             {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, // été
             {"\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},   // outside the basic plane
             {"a\xFF"
              "b",
              "a" + fffd + "b"},
             {"\xC0\xAF", fffd + fffd},                       // overlong
             {"\xED\xA0\x80", fffd + fffd + fffd},            // a surrogate
             {"\xE2\x82", fffd},                              // cut short
             {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // above U+10FFFF
         })
    {
        EXPECT_EQ(orx::utf8::Sanitize(c.in), c.out) << c.in;
    }
}

TEST(Utf8TextTest, NaturalOrder)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    // Digit runs compare by value and letters without case: in x9y and x09z the numbers are equal,
    // so y against z decides. A and a are less in neither direction, which makes them equivalent
    // for a sort. The twenty-digit number does not fit in 64 bits and must still compare
    // correctly.
    for (const Case& c : std::vector<Case>{{"file2", "file10", true},
                                           {"file10", "file2", false},
                                           {"A", "a", false},
                                           {"a", "A", false},
                                           {"abc", "ABD", true},
                                           {"x9y", "x09z", true},
                                           {"x010", "x9", false},
                                           {"same", "same", false},
                                           {"", "a", true},
                                           {"track 2 - b", "Track 2 - C", true},
                                           {"99999999999999999999", "100000000000000000000", true}})
    {
        EXPECT_EQ(orx::utf8::NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST(Utf8TextTest, CommandLinesSplitWithoutAShell)
{
    using Words = std::vector<std::string>;
    struct Case
    {
        const char* line;
        Words words;
    };
    // Outside quotes a backslash keeps the next character; inside double quotes it is dropped only
    // before a quote or another backslash, so "\n" stays two characters. Empty quotes still make a
    // word, and an unclosed quote runs to the end of the line.
    for (const Case& c : std::vector<Case>{
             {"prog a  b", {"prog", "a", "b"}},
             {"\"/opt/My Programs/tool\" \"two words\"", {"/opt/My Programs/tool", "two words"}},
             {R"(echo "say \"hi\"" 'it''s')", {"echo", "say \"hi\"", "its"}},
             {R"(a\ b c\"d "\\x" "\n")", {"a b", "c\"d", "\\x", "\\n"}},
             {"x \"\" ''", {"x", "", ""}},
             {"x ;rm -rf / $(cmd) `cmd` | y > z", {"x", ";rm", "-rf", "/", "$(cmd)", "`cmd`", "|", "y", ">", "z"}},
             {"\"unterminated arg", {"unterminated arg"}},
             {"  ", {}},
         })
    {
        EXPECT_EQ(orx::utf8::SplitCommandLine(c.line), c.words) << c.line;
    }
}

using Utf8CaseTest = HostStateTest;

TEST_F(Utf8CaseTest, CaseMappingIsAsciiOnly)
{
    EXPECT_EQ(eval("utf8.upper('abc\\0def')"), "ABC");
    EXPECT_EQ(eval("utf8.upper('\\255x')"), "\xEF\xBF\xBDX");
    // The two bytes of É pass through unchanged; only T and M are lowered.
    EXPECT_EQ(eval("utf8.lower('ÉTÉ Mix')"), "\xC3\x89t\xC3\x89 mix");
    EXPECT_EQ(eval("utf8.upper(12)"), "12");
    EXPECT_EQ(eval("select(2, pcall(utf8.upper, {}))"), "bad argument #1 to '?' (string expected, got table)");
    EXPECT_EQ(eval("utf8.less('file2', 'file10')"), "true");
    // Byte order would put B2 before a; natural order ignores case and sets 2 before 10.
    EXPECT_EQ(eval("(function() local t = {'b10', 'B2', 'a'}; utf8.sort(t); return table.concat(t, ',') end)()"),
              "a,B2,b10");
}

} // namespace
} // namespace lua_host_test
