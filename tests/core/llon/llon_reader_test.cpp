/*
 * Feeds text to Llon::Deserialize and checks either the exact error message or the value read.
 * Tables of cases drive the failure and acceptance tests: failures go through ReadError, and
 * accepted input is written back in compact form, so one expected string covers kinds, order and
 * dropped entries. The remaining tests read from a stream, where the position, the unread rest and
 * the end-of-input flag matter, and use the mode that reports on the error stream and gives nil.
 */
#include "llon_test_support.h"

#include <sstream>
#include <stdexcept>

using orx::Llon;
using orx::llon_test::MakeTable;
using orx::llon_test::SameValue;

namespace
{

// Returns a marker text when nothing is thrown, so input that is wrongly accepted shows up as a
// message mismatch. An exception of another type is not caught here and fails the test through
// gtest.
std::string ReadError(const std::string& text)
{
    try
    {
        Llon::Deserialize(text);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(LlonReader, FailuresNameWhatWasReadAndWhere)
{
    // Positions count from zero, and what they point at depends on the error. A missing comma or
    // brace gives the offending character itself: in "{1 2}" the 2 is character 3. A missing =
    // gives the place just after it: in "{a}" the brace is character 2 and the message says 3. An
    // unexpected word is reported just past its last letter. Position -1 appears when input runs
    // out, and also for strings and numbers that fail midway.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        // No value at all.
        {"", "failed to read character at character -1."},
        {" \t\n", "failed to read character at character -1."},
        {"{x =", "failed to read character at character -1."},
        // Characters that start no value.
        {"{,}", "unexpected error."},
        {"{x = }", "unexpected error."},
        {"_x", "unexpected error."},
        {"{.5}", "unexpected error."},
        // Tables.
        {"{", "failed to read table key or value at character -1."},
        {"{1,", "failed to read table contents at character -1."},
        {"{1 2}", "failed to read , or } at character 3."},
        {"{1;2}", "failed to read , or } at character 2."},
        {"{1 ", "failed to read , or } at character -1."},
        {"{\"a\" = 1}", "failed to read , or } at character 5."},
        {"{true = 1}", "failed to read , or } at character 6."},
        {"{1.5.3}", "failed to read , or } at character 4."},
        {"{a}", "failed to read = at character 3."},
        {"{x 1}", "failed to read = at character 4."},
        {"{a b = 1}", "failed to read = at character 4."},
        {"{x", "failed to read keyword at character -1."},
        {"{x = abc}", "unexpected word abc at character 8."},
        {"  yes}", "unexpected word yes at character 5."},
        {"abc", "unexpected word abc at character -1."},
        // Bracketed keys.
        {"{[1] = 2}", "failed to read table key at character 3."},
        {"{[", "failed to read table key at character -1."},
        {"{[\"a] = 1}", "failed to read table key at character -1."},
        {"{[\"a\\t\"] = 1}", "failed to read table key at character -1."},
        {"{[\"a\" = 1}", "failed to read closing ] for table key at character 7."},
        {"{[\"a\"", "failed to read closing ] for table key at character -1."},
        {"{[\"a\"]}", "failed to read = at character 7."},
        // Strings.
        {"{\"abc", "failed to read string at character -1."},
        {"\"a\\tb\"", "failed to read string at character -1."},
        {"'a\\\"'", "failed to read string at character -1."},
        {"\"\\00\"", "failed to read string at character -1."},
        {"\"\\0", "failed to read string at character -1."},
        {"\"\\", "failed to read string at character -1."},
        // Numbers.
        {"{1", "failed to read number at character -1."},
        {"{-}", "failed to read number at character -1."},
        {"-", "failed to read number at character -1."},
        {"{1e}", "failed to read number at character -1."},
        {"{1e+}", "failed to read number at character -1."},
        {"{0x10}", "failed to read number at character -1."},
        {"{1abc}", "failed to read number at character -1."},
        {"{-inf}", "failed to read number at character -1."},
        {"{2/0}", "failed to read number at character -1."},
        {"{1/2}", "failed to read number at character -1."},
        {"{1/00}", "failed to read number at character -1."},
        {"{1/0", "failed to read number at character -1."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(c.text), std::string("Llon::Deserialize: ") + c.message) << c.text;
}

TEST(LlonReader, AcceptedForms)
{
    // The right column is normalised output: positional items come first, then keys in byte order,
    // with double quotes and a comma after each item. Of repeated keys the first stays, so a = 1,
    // a = 2 gives a=1. Numbers too large for a double become 1/0 or -1/0, and 1e-400 becomes 0. A
    // lone 42 may end the input, whereas the failure table rejects "{1".
    const struct
    {
        const char* text;
        const char* compact; // the value read, written back in the compact form
    } cases[] = {
        {"{}", "{}"},
        {"{ \n\t\v\f\r }", "{}"},
        {"{1, 2,}", "{1,2,}"},
        {"{1, a = 2, 3}", "{1,3,a=2,}"},
        {"{a = 1, a = 2, ['a'] = 3}", "{a=1,}"},
        {"{nil, true, false, nil}", "{nil,true,false,nil,}"},
        {"{'say \"hi\"', \"it's\"}", R"({"say \"hi\"","it's",})"},
        {"{'a\\'b', \"\\\\\\n\\r\"}", R"({"a'b","\\\n\r",})"},
        {"{[ 'x y' ]=1,['nil']=2,_k=3,k_1=4}", R"({_k=3,k_1=4,["nil"]=2,["x y"]=1,})"},
        {"{ { {} } , x = { y = {1} } }", "{{{},},x={y={1,},},}"},
        {"{1., -.5, 1E3, -0, 007, 1e-400, 2e400, -2e400}", "{1,-0.5,1000,-0,7,0,1/0,-1/0,}"},
        {"{1/0, -1/0, 0/0}", "{1/0,-1/0,0/0,}"},
        {"{1}trailing text", "{1,}"},
        {"nil", "nil"},
        {" true ", "true"},
        {"42", "42"},
        {"'s'", "\"s\""},
        {"\"\\000\"", R"("\000")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Llon::Deserialize(std::string(c.text)).Serialize(false, true), c.compact) << c.text;
}

TEST(LlonReader, StreamPositionsCountFromTheStreamStartAndTheRestStaysUnread)
{
    std::istringstream failing("prefix {1 2}");
    // Skips the seven characters of "prefix ", so the brace is character 7 and the offending 2 is
    // character 10 of the stream, though it is character 3 of the table.
    failing.ignore(7);
    try
    {
        Llon::Deserialize(failing);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Llon::Deserialize: failed to read , or } at character 10.");
    }

    // Each read must stop right after its closing brace. The second one skips the blank before its
    // table, and the blank kept in " tail" shows that nothing beyond the value was taken.
    std::istringstream two("{a = 1} {b = 2} tail");
    EXPECT_EQ(Llon::Deserialize(two).Serialize(false, true), "{a=1,}");
    EXPECT_EQ(Llon::Deserialize(two).Serialize(false, true), "{b=2,}");
    std::string rest;
    std::getline(two, rest);
    EXPECT_EQ(rest, " tail");
    EXPECT_EQ(two.getloc(), std::locale::classic());

    // A number has no closing character, so the reader meets the end of input while looking for
    // more digits. That sets eof but still yields the value.
    std::istringstream exhausted("7");
    EXPECT_EQ(Llon::Deserialize(exhausted).number, 7.0);
    EXPECT_TRUE(exhausted.eof());
}

TEST(LlonReader, NoThrowModeReportsOnTheErrorStreamAndGivesNil)
{
    // Runs the stream and the string overload through the same checks, as both must honour the
    // flag.
    for (bool fromStream : {false, true})
    {
        // gtest allows one stderr capture at a time, so each capture has to be fetched before the
        // next one starts.
        testing::internal::CaptureStderr();
        std::istringstream in("{");
        const Llon value = fromStream ? Llon::Deserialize(in, true) : Llon::Deserialize(std::string("{"), true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Llon::Deserialize: failed and prevented error to be thrown.\n");
        EXPECT_TRUE(value.IsNil());
    }
    // With valid input the flag changes nothing: the value comes back and the error stream stays
    // empty.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SameValue(Llon::Deserialize(std::string("{1}"), true), MakeTable({Llon(1.0)})));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
