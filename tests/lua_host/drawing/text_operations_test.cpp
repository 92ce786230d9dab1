/*
 * Checks where text operations put their ink: at a baseline (1400), in a box (1405), shrunk to a
 * box (1410), wrapped in a box (1415) and as a block (410). Each test draws through InkOf and
 * compares the bounds of the ink with the box or anchor. Glyph shapes depend on the system's
 * default font, so positions are mostly checked within a few pixels.
 */
#include "drawing_fixture.h"

namespace orx::testing
{
namespace
{

class TextTest : public DrawingTest
{
protected:
    TextTest()
    {
        SetFont("font", juce::Font(juce::Font::getDefaultSansSerifFontName(), 16.0f, juce::Font::plain));
        canvas = Blank(200, 100);
    }

    // Clears first, so the bounds belong to this list alone. With n = 100 a list may leave out
    // trailing operands, which then read as nil.
    juce::Rectangle<int> InkOf(const std::string& list)
    {
        canvas.clear(canvas.getBounds());
        Draw("return { " + list + ", n = 100 }");
        return InkBounds(canvas);
    }
};

TEST_F(TextTest, TextAtABaselineIsAnchoredByItsJustification)
{
    // The fraction in 100.8 is deliberate: the later comparison with a list at x = 100 holds only
    // if the position is cut to whole pixels.
    const auto left = InkOf("1400, 100.8, 50, 'Wave', 0xFFFFFFFF, font, 'left'");
    const auto right = InkOf("1400, 100, 50, 'Wave', 0xFFFFFFFF, font, 'right'");
    const auto centre = InkOf("1400, 100, 50, 'Wave', 0xFFFFFFFF, font, 'center'");
    const auto unknown = InkOf("1400, 100, 50, 'Wave', 0xFFFFFFFF, font, 'unknown'");
    ASSERT_FALSE(left.isEmpty());
    EXPECT_NEAR(left.getX(), 100, 2);
    EXPECT_NEAR(right.getRight(), 100, 2);
    EXPECT_NEAR(centre.getCentreX(), 100, 2);
    EXPECT_EQ(unknown, right) << "no flags put the right end at the anchor";
    // No letter in 'Wave' reaches below the baseline, so the bottom of the ink marks it.
    EXPECT_LE(left.getBottom(), 51) << "the baseline is at y";
    EXPECT_GE(left.getBottom(), 48);
    EXPECT_EQ(InkOf("1400, 100, 50, 'Wave', 0xFFFFFFFF, font"), left) << "nil means left";
    EXPECT_EQ(InkOf("1400, 100, 50, 42, 0xFFFFFFFF, font, 'left'").isEmpty(), false) << "numbers are text";
}

TEST_F(TextTest, TextInABoxIsCentredVerticallyAndClippedToTheBox)
{
    const juce::Rectangle<int> box(20, 20, 160, 40);
    const auto left = InkOf("1405, 20, 20, 160, 40, 'Wave', 0xFFFFFFFF, font, 'left'");
    ASSERT_FALSE(left.isEmpty());
    EXPECT_TRUE(box.contains(left));
    EXPECT_NEAR(left.getX(), 20, 2);
    // The box's middle is y = 40. The tolerance is there because centring goes by the font's line
    // and not by the ink of these letters.
    EXPECT_NEAR(left.getCentreY(), box.getCentreY(), 3);

    EXPECT_NEAR(InkOf("1405, 20, 20, 160, 40, 'Wave', 0xFFFFFFFF, font, 'center'").getCentreX(), 100, 2);
    EXPECT_NEAR(InkOf("1405, 20, 20, 160, 40, 'Wave', 0xFFFFFFFF, font, 'right'").getRight(), 180, 2);
    EXPECT_TRUE(InkOf("1405, 20, 20, 160, 40, 'Wave', 0xFFFFFFFF, font, 'unknown'").isEmpty())
        << "the right end at the box's left edge, hidden by the box";

    const auto clipped = InkOf("1405, 20, 20, 30, 40, 'Oscillator bank', 0xFFFFFFFF, font, 'left'");
    EXPECT_LE(clipped.getRight(), 50);
    // The text is far wider than the box, which ends at x = 20 + 30 = 50. The lower limit shows
    // that it is cut at that edge and not dropped or shrunk.
    EXPECT_GE(clipped.getRight(), 46);
}

TEST_F(TextTest, TextShrunkToABoxOnlyShrinksWhenItIsTooWide)
{
    juce::Image shrunk = Blank(200, 100);
    juce::Image plain = Blank(200, 100);
    EXPECT_EQ(RunOn(shrunk, "return { 1410, 20, 20, 160, 40, 'Wave', 0x00FF00FF, font, 'center', n = 100 }"), "");
    EXPECT_EQ(RunOn(plain, "return { 1405, 20, 20, 160, 40, 'Wave', 0x00FF00FF, font, 'center', n = 100 }"), "");
    EXPECT_TRUE(Inked(plain, plain.getBounds()));
    // Text that fits must come out exactly as operation 1405 draws it, with no scaling at all.
    EXPECT_TRUE(SamePixels(shrunk, plain));

    const std::string text = "'Oscillator bank with a long name'";
    const auto full = InkOf("1400, 0, 50, " + text + ", 0xFFFFFFFF, font, 'left'");
    const auto fitted = InkOf("1410, 20, 20, 100, 40, " + text + ", 0xFFFFFFFF, font, 'left'");
    // Makes sure that the text is too wide for the 100 pixel box; otherwise the checks below would
    // say nothing about shrinking.
    ASSERT_GT(full.getWidth(), 120);
    EXPECT_GE(fitted.getX(), 20);
    // The box ends at 20 + 100 = 120, and one more pixel is allowed for a soft edge.
    EXPECT_LE(fitted.getRight(), 121) << "the whole text fits";
    EXPECT_GE(fitted.getRight(), 110);
    // Less height than at full size shows that the text shrinks in both directions and is not only
    // squeezed sideways.
    EXPECT_LT(fitted.getHeight(), full.getHeight());
}

TEST_F(TextTest, WrappedTextBreaksAtSpacesInsideTheBox)
{
    const auto one = InkOf("1415, 10, 10, 180, 80, 'Wave', 0xFFFFFFFF, font, 'left'");
    const auto wrapped = InkOf("1415, 10, 10, 70, 80, 'Wave shape and more', 0xFFFFFFFF, font, 'left'");
    EXPECT_GE(one.getY(), 10);
    EXPECT_LE(one.getBottom(), 10 + 18) << "the first baseline lies one ascent below the top";
    // More than twice the height of a single line means that the text was broken at least once.
    // The box's right edge is 10 + 70 = 80.
    EXPECT_GT(wrapped.getHeight(), 2 * one.getHeight());
    EXPECT_LE(wrapped.getRight(), 80);
    const auto hidden = InkOf("1415, 10, 10, 70, 20, 'Wave shape and more', 0xFFFFFFFF, font, 'left'");
    EXPECT_LE(hidden.getBottom(), 30) << "lines below the box are clipped";
}

// Operation 1405 takes a name and rejects one it does not know, while 'unknown' is itself an
// accepted name. Operation 410 takes a number from 1 to 3.
TEST_F(TextTest, BadJustificationsAreErrors)
{
    EXPECT_NE(Run("return { 1405, 0, 0, 50, 20, 'Wave', 0xFFFFFFFF, font, 'middle', n = 100 }")
                  .find("invalid option 'middle'"),
              std::string::npos);
    const std::string block = "410, 10, 10, 100, 255, 255, 255, 255, '', 4, font";
    EXPECT_NE(Run("return { " + block + ", n = 100 }").find("expected justification integer 1, 2 or 3"),
              std::string::npos);
    // The string stands in the height's slot. The run after it leaves the height nil and succeeds,
    // so only the wrong type is an error.
    EXPECT_NE(Run("return { 410, 10, 10, 100, 255, 255, 255, 255, '', 1, font, 'tall', n = 100 }")
                  .find("number expected, got string"),
              std::string::npos);
    EXPECT_EQ(Run("return { 410, 10, 10, 100, 255, 255, 255, 255, '', 1, font, n = 100 }"), "");
    EXPECT_FALSE(Inked(canvas.getBounds()));
}

TEST_F(TextTest, TextBlocksWrapOrFitOnOneLine)
{
    // x, y, width, colour, text, justification, font, height, two unused numbers and a string, unused boolean,
    // single line, horizontal scale.
    const auto block = [](const std::string& text, int justification, bool singleLine, const char* scale) {
        return "410, 20, 20, 100, 255, 255, 255, 255, '" + text + "', " + std::to_string(justification) +
               ", font, 20, nil, nil, nil, false, " + (singleLine ? "true" : "false") + ", " + scale;
    };
    const auto wrapped = InkOf(block("Wave shape and more", 1, false, "nil"));
    EXPECT_GE(wrapped.getY(), 20);
    EXPECT_GT(wrapped.getHeight(), 25) << "two lines";
    EXPECT_LE(wrapped.getRight(), 121);

    const auto right = InkOf(block("Wave", 3, false, "nil"));
    EXPECT_NEAR(right.getRight(), 120, 2);
    EXPECT_NEAR(InkOf(block("Wave", 2, false, "nil")).getCentreX(), 70, 2);

    const auto line = InkOf(block("Wave shape", 1, true, "1"));
    // The scale squeezes the line horizontally towards its left end: half the width, with the
    // start still at x = 20.
    const auto half = InkOf(block("Wave shape", 1, true, "0.5"));
    EXPECT_LT(line.getHeight(), 20) << "one line";
    EXPECT_NEAR(half.getWidth(), line.getWidth() / 2, 2);
    EXPECT_NEAR(half.getX(), 20, 2);
    // In Lua 0/0 yields NaN.
    EXPECT_EQ(InkOf(block("Wave shape", 1, true, "0/0")), line) << "a NaN scale counts as 1";

    const auto cut = InkOf(block("Oscillator bank with a long name", 1, true, "1"));
    EXPECT_LE(cut.getRight(), 121) << "cut short with an ellipsis";
}

} // namespace
} // namespace orx::testing
