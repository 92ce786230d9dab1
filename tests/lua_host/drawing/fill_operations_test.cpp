#include "drawing_fixture.h"

namespace orx::testing
{
namespace
{

using FillTest = DrawingTest;

TEST_F(FillTest, GradientsRunFromTopToBottomUnlessGivenTheirEndPoints)
{
    // Red at the top edge, blue at the bottom edge.
    Draw("return { 251, 0, 10, 50, 80, 255, 0, 0, 255, 0, 0, 255, 255, nil, nil, nil, nil, n = 100 }");
    EXPECT_GT(At(25, 10).getRed(), 250);
    EXPECT_GT(At(25, 89).getBlue(), 250);
    EXPECT_NEAR(At(25, 50).getRed(), 128, 6);
    EXPECT_EQ(At(0, 50), At(49, 50)) << "no change along a row";
    EXPECT_FALSE(Inked({50, 0, 50, 100}));
    EXPECT_FALSE(Inked({0, 0, 50, 10}));

    // Left to right across the rounded rectangle; its corners stay empty.
    canvas.clear(canvas.getBounds());
    Draw("return { 261, 0, 0, 80, 40, 255, 0, 0, 255, 0, 0, 255, 255, 10, 0, 0, 80, 0, n = 100 }");
    EXPECT_GT(At(1, 20).getRed(), 245);
    EXPECT_GT(At(78, 20).getBlue(), 245);
    EXPECT_EQ(At(40, 5), At(40, 35)) << "no change down a column";
    EXPECT_EQ(At(0, 0), kNone);
}

TEST_F(FillTest, TheSaturationBrightnessFieldKeepsTheHueOfItsColour)
{
    // Hue of (255, 128, 0); white at the top left, the pure hue at the top right, black at the bottom.
    Draw("return { 262, 10.7, 10, 80, 50, 255, 128, 0, 0, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 10, 80, 50));
    EXPECT_EQ(At(10, 10), juce::Colours::white);
    const juce::Colour right = At(89, 10);
    EXPECT_GT(right.getRed(), 250);
    EXPECT_NEAR(right.getGreen(), 128, 4);
    EXPECT_LT(right.getBlue(), 8);
    EXPECT_LT(At(50, 59).getBrightness(), 0.03f);
    EXPECT_NEAR(At(50, 35).getSaturation(), 0.5f, 0.03f);
    EXPECT_NEAR(At(50, 35).getBrightness(), 0.5f, 0.03f);

    // A grey has hue 0 (red); a field without size draws nothing.
    canvas.clear(canvas.getBounds());
    Draw("return { 262, 0, 0, 10, 10, 90, 90, 90, 0, 262, 20, 0, 0, 10, 0, 255, 0, 0, 262, 40, 0, 10, -1, 0, 255, 0, "
         "0, n = 100 }");
    EXPECT_GT(At(9, 0).getRed(), 220);
    EXPECT_LT(At(9, 0).getGreen(), 40);
    EXPECT_FALSE(Inked({15, 0, 85, 100}));
}

TEST_F(FillTest, CheckerBoardsStartWithTheFirstColourInTheirTopLeftCheck)
{
    for (const char* corner : {"0", "0/0", "6"})
    {
        canvas.clear(canvas.getBounds());
        Draw(std::string("return { 263, 10, 10, 20, 20, 255, 0, 0, 255, 0, 0, 255, 255, 10, 10, ") + corner +
             ", n = 100 }");
        EXPECT_EQ(At(15, 15), kRed) << corner;
        EXPECT_EQ(At(25, 25), kRed) << corner;
        EXPECT_EQ(At(25, 15), kBlue) << corner;
        EXPECT_EQ(At(15, 25), kBlue) << corner;
        EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 10, 20, 20)) << corner;
        EXPECT_EQ(At(10, 10), std::string(corner) == "6" ? kNone : kRed) << "rounded corners only with a corner size";
    }

    // Checks are cut off at the board's edge; check sizes of 0 or less draw nothing.
    canvas.clear(canvas.getBounds());
    Draw("return { 263, 0, 0, 25, 5, 255, 0, 0, 255, 0, 0, 255, 255, 10, 10, 2, "
         "263, 0, 50, 20, 20, 255, 0, 0, 255, 0, 0, 255, 255, 0, 10, 0, "
         "263, 50, 50, 20, 20, 255, 0, 0, 255, 0, 0, 255, 255, 10, -1, 2, n = 100 }");
    EXPECT_EQ(At(22, 2), kRed);
    EXPECT_EQ(At(25, 2), kNone);
    EXPECT_FALSE(Inked({0, 40, 100, 60}));
}

TEST_F(FillTest, ACheckerBoardOfOneColourIsOneRoundedRectangle)
{
    juce::Image board = Blank();
    juce::Image plain = Blank();
    EXPECT_EQ(RunOn(board, "return { 263, 10, 10, 40, 30, 0, 255, 0, 255, 0, 255, 0, 255, 4, 4, 5, n = 100 }"), "");
    EXPECT_EQ(RunOn(plain, "return { 260, 10, 10, 40, 30, 0, 255, 0, 255, 5, n = 100 }"), "");
    EXPECT_TRUE(SamePixels(board, plain));
    EXPECT_EQ(board.getPixelAt(10, 10), kNone);
}

} // namespace
} // namespace orx::testing
