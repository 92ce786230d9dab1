// measureText and the text width functions, against the data folder's fonts.

#include "fonts_fixture.h"

namespace kx4::testing
{
namespace
{

// Checks measured text against widths that JUCE computes for the same font. The constructor
// creates the font in Lua as the global f and keeps a copy in C++, so a snippet measures with one
// and the expected value comes from the other. Edges are tested first, then line breaks, ink
// bounds, refused arguments and the two width functions.
class MeasureTextTest : public FontsTest
{
protected:
    // EXPECT is used because ASSERT returns from its function in a way that a constructor does not
    // allow.
    MeasureTextTest()
    {
        EXPECT_EQ(Run("f = P.createFont(REGULAR, 0, 15)"), "");
        font = Font("f").font;
    }

    juce::Font font;
};

TEST_F(MeasureTextTest, RightEdgeAndBottomInEachJustification)
{
    const double word = font.getStringWidthFloat("Word");
    struct Case
    {
        const char* call;
        double right;
        double bottom;
    };
    // Centred text ends at half the width plus half the word. The sixth argument is a step to
    // which the bottom is rounded: 15 / 20 = 0.75 gives one step of 20, 15 / 6 = 2.5 gives three
    // steps of 6, and 45 / 20 = 2.25 gives two steps of 20. Trailing blanks do not move the right
    // edge.
    const Case cases[] = {
        {"P.measureText('Word', 1000, 1, f)", word, 15},
        {"P.measureText('Word', 1000, 2, f)", 500 + word / 2, 15},
        {"P.measureText('Word', 1000, 3, f)", 1000, 15},
        {"P.measureText('Word', 1000, 1, f, false, 20)", word, 20},
        {"P.measureText('Word', 1000, 1, f, nil, 6)", word, 18},
        {"P.measureText('Word   ', 1000, 1, f)", word, 15},
        {"P.measureText('a\\nb\\nWord', 1000, 1, f)", word, 45},
        {"P.measureText('a\\nb\\nWord', 1000, 1, f, false, 20)", word, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(std::string("n = select('#', ") + c.call + ")\nright, bottom = " + c.call), "");
        EXPECT_EQ(Number("n"), 2);
        EXPECT_NEAR(Number("right"), c.right, 1.0);
        EXPECT_EQ(Number("bottom"), c.bottom);
        EXPECT_EQ(Number("right"), std::floor(Number("right")));
    }
}

TEST_F(MeasureTextTest, LinesBreakToFitTheWidth)
{
    // Two pixels less than the full text needs forces the second word onto a new line: two lines
    // of 15 make 30.
    const double width = font.getStringWidthFloat("Word Word") - 2;
    SetGlobal("WIDTH", juce::String(width));
    ASSERT_EQ(Run("right, bottom = P.measureText('Word Word', WIDTH, 1, f)"), "");
    EXPECT_EQ(Number("bottom"), 30);
    EXPECT_NEAR(Number("right"), font.getStringWidthFloat("Word"), 1.0);
}

TEST_F(MeasureTextTest, InkBoundsFollowTheGlyphOutlines)
{
    // "H" stands on the baseline, which lies at the ascent; its ink is narrower than its advance.
    ASSERT_EQ(Run(R"lua(
        n = select("#", P.measureText("H", 1000, 1, f, true, 0, "ignored"))
        x, y, w, h = P.measureText("H", 1000, 1, f, true)
        rx, ry, rw, rh = P.measureText("H", 1000, 3, f, true)
    )lua"),
              "");
    EXPECT_EQ(Number("n"), 4);
    EXPECT_GT(Number("x"), 0);
    EXPECT_GT(Number("y"), 0);
    EXPECT_NEAR(Number("y + h"), font.getAscent(), 0.05);
    EXPECT_LT(Number("w"), font.getStringWidthFloat("H"));
    EXPECT_GT(Number("h"), font.getHeight() / 2);
    // Right-justified text ends its advance at 1000, and the ink stops short by the blank to the
    // right of the letter: with an advance of 11 and ink up to 10 it would end at 999.
    EXPECT_NEAR(Number("rx + rw"), 1000 - (font.getStringWidthFloat("H") - Number("x + w")), 0.05);
    EXPECT_EQ(Number("ry"), Number("y"));
    EXPECT_EQ(Number("rh"), Number("h"));
}

TEST_F(MeasureTextTest, JustificationOutsideOneToThreeIsRefused)
{
    for (const char* justification : {"4", "0", "1.5", "'1'", "nil"})
    {
        EXPECT_EQ(Run(std::string("P.measureText('x', 10, ") + justification + ", f)"),
                  "bad argument #3 to 'measureText' (expected justification integer 1, 2 or 3)")
            << justification;
    }
    EXPECT_EQ(Run("P.measureText('x', 10, 1, 'f')"),
              "bad argument #4 to 'measureText' (LuaComponent.font expected, got string)");
}

TEST_F(MeasureTextTest, TextWidths)
{
    const double word = font.getStringWidthFloat("Word");
    const double seven = font.getStringWidthFloat("7");
    const double umlaut = font.getStringWidthFloat(juce::String::fromUTF8("\xc3\x9c"));
    struct Case
    {
        const char* call;
        double width;
    };
    // A missing or unsuitable field gives 0 instead of an error. The Lua escapes 195 and 156 are
    // the decimal form of the UTF-8 bytes c3 9c used above.
    const Case cases[] = {
        {"P.getTextWidth{text = 'Word', font = f}", word},
        {"P.getTextWidth{text = '\\195\\156', font = f}", umlaut},
        {"P.getTextWidth{text = 'Word'}", 0},
        {"P.getTextWidth{font = f}", 0},
        {"P.getTextWidth{text = 7, font = f}", 0},
        {"P.getTextWidth{text = 'Word', font = 'f'}", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(Number(c.call), c.width) << c.call;
    }
    EXPECT_GT(umlaut, 0.0);

    // Numbers are accepted in the list, unlike in getTextWidth. The counted table holds three
    // texts but its __len reports two, and two widths are expected, so the length comes from the
    // metamethod.
    ASSERT_EQ(Run(R"lua(
        mixed = P.getMultiTextWidth{font = f, text = {"Word", 7}}
        assert(#P.getMultiTextWidth{font = f, text = {}} == 0)
        assert(#P.getMultiTextWidth{text = {"Word"}} == 0)
        assert(#P.getMultiTextWidth{font = f, text = "Word"} == 0)
        local counted = setmetatable({"a", "b", "c"}, {__len = function() return 2 end})
        assert(#P.getMultiTextWidth{font = f, text = counted} == 2)
    )lua"),
              "");
    EXPECT_EQ(Number("#mixed"), 2);
    EXPECT_FLOAT_EQ(Number("mixed[1]"), word);
    EXPECT_FLOAT_EQ(Number("mixed[2]"), seven);
    EXPECT_EQ(Run("P.getMultiTextWidth{font = f, text = {'a', true}}"),
              "bad argument #1 to 'getMultiTextWidth' (text 2 is a boolean, expected a string or a number)");
}

} // namespace
} // namespace kx4::testing
