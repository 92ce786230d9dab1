/*
 * Runs Lua chunks that return operation lists and checks the pixels they leave on the fixture's
 * canvas. A list is a flat table: each record starts with a numeric code, its operands follow in
 * the next slots, and n says how many slots to read. Run hands back the error text, empty when
 * there was none, so a test can look at both the message and what was drawn before it. The canvas
 * keeps its ink between runs, so tests that draw several cases clear it first.
 */
#include "drawing_fixture.h"

namespace orx::testing
{
namespace
{

using ListTest = DrawingTest;

// The first three chunks hold a complete, visible fill, so only the absent, zero or negative n can
// keep it off the canvas. No clearing is needed between chunks because none of them may leave ink.
TEST_F(ListTest, ListsWithoutSlotsToReadDrawNothing)
{
    for (const char* chunk :
         {"return { 1250, 0, 0, 10, 10, 0xFF0000FF }", "return { 1250, 0, 0, 10, 10, 0xFF0000FF, n = 0 }",
          "return { 1250, 0, 0, 10, 10, 0xFF0000FF, n = -6 }", "return { 10, n = 1 }", "return nil",
          "return 'not a list'"})
    {
        Draw(chunk);
        EXPECT_FALSE(Inked(canvas.getBounds())) << chunk;
    }
}

// n limits where a record may start, not how far its operands reach. With n = 2 the fill's code in
// slot 3 is never reached; with n = 1 the code 150 in slot 1 is, and its six operands come from
// slots 2 to 7.
TEST_F(ListTest, NCountsSlotsAndARecordTakesItsOperandsFromBehindN)
{
    // Two no-operations, then a fill in slot 3 that n leaves out.
    Draw("return { 10, 10, 1250, 0, 0, 10, 10, 0xFF0000FF, n = 2 }");
    EXPECT_FALSE(Inked(canvas.getBounds()));

    // n = 1 still runs the whole pixel record.
    Draw("return { 150, 3, 4, 255, 0, 0, 255, n = 1 }");
    EXPECT_EQ(At(3, 4), kRed);
    EXPECT_EQ(At(4, 4), kNone);
}

TEST_F(ListTest, LongListsNeedNoMoreStackThanShortOnes)
{
    // Far more operands than a Lua stack may hold at once.
    Draw("local l = { n = 0 } "
         "for i = 0, 9999 do "
         "  local x, y = i % 100, math.floor(i / 100) "
         "  for _, v in ipairs({ 150, x, y, 255, 0, 0, 255 }) do l.n = l.n + 1; l[l.n] = v end "
         "end "
         "return l");
    EXPECT_EQ(At(0, 0), kRed);
    // Pixel (98, 98) comes from i = 9898, whose record starts at slot 9898 * 7 + 1 = 69287 of
    // 70000, so the run must have got close to the end.
    EXPECT_EQ(At(98, 98), kRed);
}

TEST_F(ListTest, OperandsConvertSilently)
{
    struct Case
    {
        const char* list;
        int x, y;
        juce::Colour colour;
    };
    const Case cases[] = {
        {"{ 150, 3, 4, 255, 0, 0, 255, n = 7 }", 3, 4, kRed},
        // Components are taken modulo 256.
        {"{ 150, 5, 5, 256, -1, 0, 255, n = 7 }", 5, 5, kGreen},
        // nil and non-numeric strings read as 0, numeric strings convert, numbers truncate toward zero.
        {"{ 150, nil, 'x', 0, 0, 255, 255, n = 7 }", 0, 0, kBlue},
        {"{ 150, '7', 7.9, 255, 0, 0, 255, n = 7 }", 7, 7, kRed},
        {"{ 150.9, 8, 8, 0, 255, 0, 255, n = 7 }", 8, 8, kGreen},
    };
    for (const Case& c : cases)
    {
        canvas.clear(canvas.getBounds());
        Draw(std::string("return ") + c.list);
        EXPECT_EQ(At(c.x, c.y), c.colour) << c.list;
        // Bounds of exactly one pixel show that the record drew nothing elsewhere; this relies on
        // the clear at the top of each pass.
        EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(c.x, c.y, 1, 1)) << c.list;
    }
}

// The lowest byte is alpha: 0x00FF00FF is opaque green and 0x00FF0080 the same green at alpha 128.
// n = 12 covers two records of six slots.
TEST_F(ListTest, PackedColoursReadAsRedGreenBlueAlpha)
{
    Draw("return { 1250, 0, 0, 10, 10, 0x00FF00FF, 1250, 20, 0, 10, 10, 0x00FF0080, n = 12 }");
    EXPECT_EQ(At(0, 0), kGreen);
    EXPECT_EQ(At(9, 9), kGreen);
    EXPECT_EQ(At(10, 10), kNone);
    // The half-transparent fill gets tolerances because colours stored premultiplied by alpha can
    // shift slightly when read back.
    EXPECT_GT(At(25, 5).getGreen(), 250);
    EXPECT_LT(At(25, 5).getRed(), 3);
    EXPECT_NEAR(At(25, 5).getAlpha(), 128, 1);
}

// An unknown code gives no operand count, so there is no telling where the next record starts. The
// list holds 6 + 1 + 6 = 13 slots, and the blue fill behind the code must stay undrawn.
TEST_F(ListTest, AnUnknownCodeEndsTheListWithoutAnError)
{
    for (const char* code : {"5", "-250", "1251"})
    {
        canvas.clear(canvas.getBounds());
        ::testing::internal::CaptureStderr();
        const std::string error = Run(std::string("return { 1250, 0, 0, 10, 10, 0xFF0000FF, ") + code +
                                      ", 1250, 20, 0, 10, 10, 0x0000FFFF, n = 13 }");
        // Ends the capture begun before the run, so each pass compares only its own output.
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "");
        EXPECT_EQ(printed, std::string("UNKNOWN GC OPERATION: ") + code + "\n");
        EXPECT_EQ(At(5, 5), kRed) << "drawn before the unknown code";
        EXPECT_FALSE(Inked({20, 0, 10, 10})) << "drawn after it";
    }
}

TEST_F(ListTest, AnOperandErrorEndsTheListAndKeepsWhatWasDrawn)
{
    // A bitmap value without pixels: it passes as a bitmap by type and fails only when the
    // operation needs a valid image.
    SetBitmap("empty", {});
    struct Case
    {
        const char* bad;
        // Looked for as a part of the error, which may carry further text around it.
        const char* message;
    };
    // The bad record's code sits in slot 7; its first operand at stack index 1 + 1 + 1 when the list is at 1.
    const Case cases[] = {
        {"20, empty, 0, 0", "ReduceClippingArea: invalid image provided at operation 7."},
        {"300, empty, 0, 0, 1, 1, 0, 0, 1, 1, 255", "DrawImage: invalid image provided at operation 7."},
        {"310, empty, 0, 0, 1, 1, 0, 0, 1, 1, 255, 0, 0, 255",
         "FillImageAlpha: invalid image provided at operation 7."},
        {"300, 5, 0, 0, 1, 1, 0, 0, 1, 1, 255", "LuaComponent.bitmap expected, got number"},
        {"1300, 0, 0, empty, 1", "LuaComponent.bitmap or juce::image expected, got userdata"},
        {"1305, 0, 0, 1, 1, 'pic', 1", "LuaComponent.bitmap or juce::image expected, got string"},
        {"1400, 0, 0, 'text', 0xFFFFFFFF, {}, 'left'", "LuaComponent.font expected, got table"},
        {"251, 0, 0, 9, 9, 0, 0, 0, 255, 9, 9, 9, 255, 'top'", "number expected, got string"},
        {"500, 3, 0, 0", "expect userdata, got number"},
    };
    for (const Case& c : cases)
    {
        canvas.clear(canvas.getBounds());
        // n = 100 lies beyond the last slot, so bad records of different lengths need no count of
        // their own. The blue fill would show if the run went on after the error.
        const std::string error = Run(std::string("return { 1250, 0, 0, 10, 10, 0xFF0000FF, ") + c.bad +
                                      ", 1250, 20, 0, 10, 10, 0x0000FFFF, n = 100 }");
        EXPECT_NE(error.find(c.message), std::string::npos) << c.bad << " gave: " << error;
        EXPECT_EQ(At(5, 5), kRed) << c.bad;
        EXPECT_FALSE(Inked({20, 0, 10, 10})) << c.bad;
    }
}

// Calls the interpreter directly from a C function, so an operand error has to travel through that
// function to the Lua pcall.
TEST_F(ListTest, AnOperandErrorPassesToTheCallerOfTheUnprotectedRun)
{
    // As a script that renders a list into a bitmap sees it.
    lua_pushcfunction(L, [](lua_State* state) {
        juce::Image target(juce::Image::ARGB, 4, 4, true);
        juce::Graphics g(target);
        DrawGCOperationList(state, g);
        return 0;
    });
    lua_setglobal(L, "render");
    // The chunk itself succeeds, as pcall catches the error and hands its message to the return.
    // The number 5 stands in slot 6, where record 1400 takes its font.
    ASSERT_EQ(luaL_dostring(L, "local ok, e = pcall(render, { 1400, 0, 0, 't', 0, 5, 'left', n = 7 }) return e"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("LuaComponent.font expected"), std::string::npos)
        << lua_tostring(L, -1);
    lua_settop(L, 0);
}

} // namespace
} // namespace orx::testing
