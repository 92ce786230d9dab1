#include "drawing_fixture.h"

namespace orx::testing
{
namespace
{

using ClipTest = DrawingTest;

// Fills the whole canvas red, whatever the origin.
constexpr const char* kFillAll = "1250, -1000, -1000, 3000, 3000, 0xFF0000FF";

TEST_F(ClipTest, ClipToRectNestsInsideTheRecordAndRestoreClipReturnsToThePushedOne)
{
    Draw(std::string("return { 2000, 2010, 10, 10, 50, 50, 2000, 2010, 20, 20, 10, 10, 2001, ") + kFillAll +
         ", n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 10, 50, 50)) << "restored to the first clip";

    // A second RestoreClip without a PushClip restores the same record again.
    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 2000, 2010, 10, 10, 50, 50, 2000, 2010, 20, 20, 10, 10, 2001, 2010, 0, 0, 15, 15, "
                     "2001, ") +
         kFillAll + ", n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 10, 50, 50));

    // Without a pushed record RestoreClip does nothing.
    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 2010, 5, 5, 10, 10, 2001, ") + kFillAll + ", n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(5, 5, 10, 10));
}

TEST_F(ClipTest, ARectangleOutsideTheRecordHidesEverythingUntilTheClipIsRestored)
{
    Draw(std::string("return { 2010, 0, 0, 20, 20, 2000, 2010, 50, 50, 10, 10, ") + kFillAll + ", 2001, " +
         "1250, 30, 30, 5, 5, 0x0000FFFF, n = 100 }");
    EXPECT_FALSE(Inked({0, 0, 30, 30})) << "nothing while the record is empty";
    EXPECT_FALSE(Inked({30, 30, 5, 5})) << "the restored record is (0, 0, 20, 20)";

    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 2010, 0, 0, 20, 20, 2000, 2010, 50, 50, 10, 10, 2001, 1250, 5, 5, 2, 2, 0x0000FFFF, "
                     "n = 100 }"));
    EXPECT_EQ(At(5, 5), kBlue);

    // SetClipRect works in the coordinates of the list's start, so it draws again.
    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 2010, 50, 50, -10, 10, 0, 0, 0, 30, 30, ") + kFillAll + ", n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(0, 0, 30, 30));
}

TEST_F(ClipTest, TheOriginIsCarriedThroughClipToRectButNotSetClipRect)
{
    // TranslateOrigin (10, 20), SetClipRect (0, 0, 50, 50): drawing at (0, 0) lands at the list's (0, 0).
    Draw("return { 2020, 10, 20, 0, 0, 0, 50, 50, 1250, 0, 0, 5, 5, 0xFF0000FF, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(0, 0, 5, 5));

    // A following ClipToRect (0, 0, 5, 5) clips to (10, 20, 5, 5) and moves the origin there again.
    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 2020, 10, 20, 0, 0, 0, 50, 50, 2010, 0, 0, 5, 5, 1250, 0, 0, 2, 2, 0xFF0000FF, ") +
         kFillAll + ", n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 20, 5, 5));

    // Translations add up and operands are truncated.
    canvas.clear(canvas.getBounds());
    Draw("return { 2020, 10.9, 5, 2020, -3.9, 5, 150, 0, 0, 255, 0, 0, 255, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(7, 10, 1, 1));
}

TEST_F(ClipTest, ImageAndExcludedClipsLastUntilTheNextClipToRect)
{
    // An image whose left half is opaque.
    juce::Image mask = Blank(20, 20);
    juce::Graphics(mask).fillAll(juce::Colours::black);
    mask.clear({10, 0, 10, 20});
    SetBitmap("mask", mask);

    Draw(std::string("return { 20, mask, 30, 30, ") + kFillAll + ", n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(30, 30, 10, 20));

    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 20, mask, 30, 30, 2010, 0, 0, 90, 90, ") + kFillAll + ", n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(0, 0, 90, 90)) << "ClipToRect resets the image clip";

    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 30, 10, 10, 20, 20, 0, 2010, 0, 0, 90, 90, ") + kFillAll + ", n = 100 }");
    EXPECT_EQ(At(15, 15), kRed) << "ClipToRect resets the excluded rectangle";

    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 30, 10, 10, 20, 20, 0, ") + kFillAll + ", n = 100 }");
    EXPECT_EQ(At(15, 15), kNone);
    EXPECT_EQ(At(9, 15), kRed);
    EXPECT_EQ(At(30, 15), kRed);

    // A rounded hole keeps its corners.
    canvas.clear(canvas.getBounds());
    Draw(std::string("return { 30, 10, 10, 20, 20, 8, ") + kFillAll + ", n = 100 }");
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(20, 20), kNone);
}

} // namespace
} // namespace orx::testing
