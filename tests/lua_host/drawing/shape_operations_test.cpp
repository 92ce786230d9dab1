/*
 * Checks the geometry of lines, dotted lines, rectangles, arcs and pies by drawing short lists and
 * probing the canvas. Ink bounds give the outer extent, single pixels tell band from interior, and
 * some tests compare two images pixel by pixel. Lists mostly end in n = 100, which lies past their
 * last slot and so saves counting operands.
 */
#include <cmath>

#include "drawing_fixture.h"

namespace orx::testing
{
namespace
{

using ShapeTest = DrawingTest;

// The thickness is centred on the line and adds nothing at the ends. Thickness 4 around y = 20
// covers rows 18 to 21, and x from 10 to 60 gives a width of exactly 50.
TEST_F(ShapeTest, LinesAreBandsCutSquareAtTheirEnds)
{
    Draw("return { 100, 10, 20, 60, 20, 255, 0, 0, 255, 4, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 18, 50, 4));
    EXPECT_EQ(At(30, 19), kRed);

    canvas.clear(canvas.getBounds());
    Draw("return { 1100, 30, 10, 30, 50, 0x0000FFFF, 2, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(29, 10, 2, 40));
    EXPECT_EQ(At(29, 30), kBlue);
}

// The pattern starts with a dash at the line's start and the length cuts it off. Start 2, length
// 7, dash 1 and gap 1 draw pixels 2, 4, 6 and 8. Lengths or dashes of zero or less draw nothing.
TEST_F(ShapeTest, DottedLinesFillDashesAndSkipGaps)
{
    struct Case
    {
        const char* start;    // where the line starts along its row or column
        const char* pattern;  // length, colour, dash, gap
        const char* expected; // one character per pixel along the line from 0, '#' drawn
    };
    const Case cases[] = {
        {"0", "10, 255, 255, 255, 255, 2, 3", "##...##..."},
        {"2", "7, 255, 255, 255, 255, 1, 1", "..#.#.#.#."},
        {"0", "0, 255, 255, 255, 255, 2, 3", ".........."},
        {"0", "10, 255, 255, 255, 255, 0, 3", ".........."},
        {"0", "-5, 255, 255, 255, 255, 2, 3", ".........."},
        // A negative gap leaves no gap.
        {"1", "5, 255, 255, 255, 255, 2, -7", ".#####...."},
    };
    for (const Case& c : cases)
    {
        // Each case runs as a row with code 110 and as a column with code 120, and both must give
        // the same string.
        for (const bool vertical : {false, true})
        {
            canvas.clear(canvas.getBounds());
            const std::string position = vertical ? std::string("0, ") + c.start : std::string(c.start) + ", 0";
            Draw(std::string("return { ") + (vertical ? "120, " : "110, ") + position + ", " + c.pattern +
                 ", n = 100 }");
            std::string line;
            for (int i = 0; i < 10; ++i)
                line += (vertical ? At(0, i) : At(i, 0)).getAlpha() != 0 ? '#' : '.';
            EXPECT_EQ(line, c.expected) << (vertical ? "vertical " : "horizontal ") << c.start << ", " << c.pattern;
            // Everything beside the first row or column must stay empty, so the line is one pixel
            // thick.
            EXPECT_FALSE(Inked(vertical ? juce::Rectangle<int>(1, 0, 99, 100) : juce::Rectangle<int>(0, 1, 100, 99)));
        }
    }
}

TEST_F(ShapeTest, ALongDottedLineDrawsOnlyWhatTheClipShows)
{
    // Two thousand million pixels long: this must finish at once.
    Draw("return { 110, -2000000000, 5, 2100000000, 255, 0, 0, 255, 1, 1, n = 100 }");
    // Dash and gap are 1 and the start is even, so even columns are drawn and odd ones skipped.
    // The phase thus still counts from the far-off start and not from the edge of the clip.
    EXPECT_EQ(At(0, 5), kRed);
    EXPECT_EQ(At(1, 5), kNone);
    EXPECT_EQ(At(98, 5), kRed);
}

// A band of 3 inside (10, 10, 40, 30) covers columns 10 to 12 and 47 to 49, and rows 10 to 12 and
// 37 to 39. Pixel (47, 37) is therefore its innermost corner at the lower right, and (13, 13) the
// first empty one at the upper left.
TEST_F(ShapeTest, RectangleOutlinesLieInsideTheRectangle)
{
    Draw("return { 200, 10, 10, 40, 30, 255, 0, 0, 255, 3, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 10, 40, 30));
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(12, 25), kRed);
    EXPECT_EQ(At(47, 37), kRed);
    EXPECT_EQ(At(13, 13), kNone);
    EXPECT_EQ(At(30, 25), kNone);

    // Rounded: the corners are cut away, the band stays the thickness along the edges.
    canvas.clear(canvas.getBounds());
    Draw("return { 210, 10, 10, 40, 30, 255, 0, 0, 255, 3, 10, n = 100 }");
    EXPECT_EQ(At(10, 10), kNone);
    EXPECT_EQ(At(30, 11), kRed);
    EXPECT_EQ(At(11, 25), kRed);
    EXPECT_EQ(At(30, 14), kNone);
    EXPECT_EQ(At(30, 25), kNone);
}

TEST_F(ShapeTest, CornerSizesOfZeroOrLessDrawPlainRectangles)
{
    struct Pair
    {
        const char* rounded;
        const char* plain;
    };
    // The half-pixel positions make partly covered edges take part in the comparison too.
    const Pair pairs[] = {
        {"210, 10.5, 10, 40, 30.5, 255, 0, 0, 255, 2.5, 0", "200, 10.5, 10, 40, 30.5, 255, 0, 0, 255, 2.5"},
        {"210, 10, 10, 40, 30, 255, 0, 0, 255, 3, -4", "200, 10, 10, 40, 30, 255, 0, 0, 255, 3"},
        {"260, 10.5, 10, 40, 30, 0, 0, 255, 255, -1", "250, 10.5, 10, 40, 30, 0, 0, 255, 255"},
        {"260, 10, 10, 40, 30, 0, 0, 255, 255, 0", "1250, 10, 10, 40, 30, 0x0000FFFF"},
    };
    for (const Pair& p : pairs)
    {
        juce::Image rounded = Blank();
        juce::Image plain = Blank();
        EXPECT_EQ(RunOn(rounded, std::string("return { ") + p.rounded + ", n = 100 }"), "");
        EXPECT_EQ(RunOn(plain, std::string("return { ") + p.plain + ", n = 100 }"), "");
        // Without this, two empty images would pass as equal.
        EXPECT_TRUE(Inked(plain, plain.getBounds()));
        EXPECT_TRUE(SamePixels(rounded, plain)) << p.rounded;
    }

    // The packed and rounded fills take the corner size as it is.
    Draw("return { 260, 10, 10, 40, 30, 0, 0, 255, 255, 8, 1260, 60, 10, 30, 30, 0x0000FFFF, 8, n = 100 }");
    EXPECT_EQ(At(10, 10), kNone);
    // With a corner size of 8 the straight part of the top edge runs from x = 18 to 42, so x = 30
    // is filled right up to the edge.
    EXPECT_EQ(At(30, 10), kBlue);
    EXPECT_EQ(At(60, 10), kNone);
    EXPECT_EQ(At(75, 10), kBlue);
}

// Angles are in radians, with 0 at 12 o'clock and growing clockwise: pi / 2 is 3 o'clock, and pi
// to 1.5 * pi sweeps the lower left quarter.
TEST_F(ShapeTest, ArcsAndPiesRunClockwiseFromTheTop)
{
    // A quarter ring from 12 to 3 o'clock in the circle (10, 10, 80, 80), 6 thick: it touches the rectangle.
    Draw("return { 220, 10, 10, 80, 80, 255, 0, 0, 255, 0, math.pi / 2, 6, n = 100 }");
    // The circle's centre is (50, 50) and its ring spans radii 34 to 40; this pixel lies about 38
    // from the centre.
    EXPECT_EQ(At(55, 12), kRed) << "top, just right of 12 o'clock";
    EXPECT_EQ(At(87, 45), kRed) << "right, just above 3 o'clock";
    EXPECT_EQ(At(50, 50), kNone) << "no fill inside";
    EXPECT_FALSE(Inked({0, 0, 45, 100})) << "the left half is untouched";
    EXPECT_FALSE(Inked({0, 55, 100, 45})) << "the bottom is untouched";
    EXPECT_FALSE(Inked({0, 0, 100, 10})) << "butt ends and the outer edge stay in the rectangle";

    canvas.clear(canvas.getBounds());
    Draw("return { 270, 10, 10, 80, 80, 0, 0, 255, 255, math.pi, math.pi * 1.5, n = 100 }");
    EXPECT_EQ(At(30, 70), kBlue) << "the bottom-left quarter";
    EXPECT_EQ(At(70, 70), kNone);
    EXPECT_EQ(At(30, 30), kNone);

    // A full turn or more is the whole ellipse.
    canvas.clear(canvas.getBounds());
    Draw("return { 270, 10, 30, 80, 40, 0, 0, 255, 255, 1, 1 + math.pi * 2, n = 100 }");
    // The ellipse has radii 40 and 20 around (50, 50). The probes are its centre and points just
    // inside its four ends, while (12, 32) lies in the rectangle's corner outside the curve.
    for (auto [x, y] : {std::pair{50, 50}, {15, 50}, {85, 50}, {50, 33}, {50, 67}})
        EXPECT_EQ(At(x, y), kBlue) << x << ", " << y;
    EXPECT_EQ(At(12, 32), kNone);
}

} // namespace
} // namespace orx::testing
