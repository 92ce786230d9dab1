/*
 * Runs the filter kernels and orx::ResampleImage on small synthetic images whose results can be
 * worked out by hand. The kernel tests look filters up by name and compare values at the centre,
 * at whole distances and at the support. The image tests then check what the weights do to pixels:
 * flat colour, gamma, premultiplied alpha and agreement with a direct drawing. A refused call
 * shows as an invalid image plus a line on stdout, which the last test captures.
 */
#include "lua_host/gui/bitmaps/image_resampler.h"
#include "lua_host/gui/bitmaps/resample_filters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kx4::testing
{
namespace
{

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

const char* const kFilterNames[] = {"box",          "tent",     "bell",       "b-spline",         "mitchell",
                                    "lanczos3",     "blackman", "lanczos4",   "lanczos6",         "lanczos12",
                                    "kaiser",       "gaussian", "catmullrom", "quadratic_interp", "quadratic_approx",
                                    "quadratic_mix"};

TEST(ResampleFilters, KernelsPeakAtTheCentreAndVanishAtTheSupport)
{
    for (const char* name : kFilterNames)
    {
        const orx::ResampleFilter* filter = orx::FindResampleFilter(name);
        ASSERT_NE(filter, nullptr) << name;
        EXPECT_GT(filter->kernel(0.0), 0.0) << name;
        EXPECT_NEAR(filter->kernel(filter->support), 0.0, 1e-6) << name;
        // Compares the two tails just inside the support, where a kernel need not be zero yet, so
        // a lopsided one would show.
        EXPECT_NEAR(filter->kernel(-filter->support * 0.999), filter->kernel(filter->support * 0.999), 1e-9) << name;
    }
    EXPECT_EQ(orx::FindResampleFilter("lanczos5"), nullptr);
    EXPECT_EQ(orx::FindResampleFilter(""), nullptr);
}

TEST(ResampleFilters, InterpolatingKernelsAreOneAtZeroAndZeroAtWholeDistances)
{
    for (const char* name : {"tent", "lanczos3", "lanczos4", "lanczos12", "catmullrom", "quadratic_interp", "kaiser"})
    {
        const orx::ResampleFilter* filter = orx::FindResampleFilter(name);
        EXPECT_NEAR(filter->kernel(0.0), 1.0, 1e-9) << name;
        // Stops short of the support, which the previous test covers; a filter with a support of 1
        // has no distance to check here.
        for (int d = 1; d < int(filter->support); ++d)
        {
            EXPECT_NEAR(filter->kernel(d), 0.0, 1e-6) << name << " at " << d;
        }
    }
    // The smoothing kernels, at known points.
    EXPECT_NEAR(orx::FindResampleFilter("mitchell")->kernel(0.0), 8.0 / 9.0, 1e-9);
    // With the centre value this gives 1/18 + 8/9 + 1/18 = 1, the weight sum when a sample falls
    // on a whole pixel.
    EXPECT_NEAR(orx::FindResampleFilter("mitchell")->kernel(1.0), 1.0 / 18.0, 1e-9);
    EXPECT_NEAR(orx::FindResampleFilter("b-spline")->kernel(1.0), 1.0 / 6.0, 1e-9);
    EXPECT_NEAR(orx::FindResampleFilter("bell")->kernel(0.5), 0.5, 1e-9);
    EXPECT_NEAR(orx::FindResampleFilter("quadratic_mix")->kernel(0.5), 0.5, 1e-9);
    // About 0.798, so unlike the interpolating kernels this one does not reach one at its centre.
    EXPECT_NEAR(orx::FindResampleFilter("gaussian")->kernel(0.0), std::sqrt(2.0 / 3.14159265358979), 1e-6);
}

juce::Image Filled(juce::Image::PixelFormat format, int width, int height, juce::Colour colour)
{
    juce::Image image(format, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

TEST(ImageResampler, FlatImagesStayFlatWithEveryFilterAndFormat)
{
    // Opaque, so premultiplication leaves it alone and both formats must return the same value;
    // three different channel values would reveal swapped channels.
    const juce::Colour colour(0xff3366cc);
    for (const char* name : kFilterNames)
    {
        for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        {
            // From 21x17 the first size shrinks both sides, with a fractional step of 17 / 5 = 3.4
            // vertically, and the second enlarges both.
            for (const auto& [w, h] : {std::pair{7, 5}, {40, 33}})
            {
                const juce::Image out = orx::ResampleImage(Filled(format, 21, 17, colour), w, h, name, 1.0);
                ASSERT_TRUE(out.isValid()) << name;
                EXPECT_EQ(out.getFormat(), format);
                // At the corners a wide kernel reaches past the image edge, and the exact match
                // below fails if the weights left there do not sum to one.
                for (const auto& p : {juce::Point{0, 0}, {w - 1, h - 1}, {w / 2, h / 2}})
                {
                    EXPECT_EQ(out.getPixelAt(p.x, p.y), colour) << name << " " << w << "x" << h;
                }
            }
        }
    }
}

TEST(ImageResampler, BoxHalvingAveragesInLinearLightOfTheGivenGamma)
{
    // Columns alternate black and white; each destination pixel averages one of each.
    juce::Image stripes(juce::Image::RGB, 8, 2, true);
    // The image starts out black, so filling the odd columns is enough. Both rows are equal, which
    // keeps the vertical halving from changing the result.
    for (int x = 1; x < 8; x += 2)
    {
        stripes.setPixelAt(x, 0, juce::Colours::white);
        stripes.setPixelAt(x, 1, juce::Colours::white);
    }
    const juce::Image plain = orx::ResampleImage(stripes, 4, 1, "box", 1.0);
    const juce::Image gamma = orx::ResampleImage(stripes, 4, 1, "box", 2.2);
    // trunc(255 * (k/4096)^(1/g) + 0.5) at k = 2048.
    EXPECT_EQ(plain.getPixelAt(2, 0).getRed(), 128);
    // 0.5^(1/2.2) is about 0.730, which gives 186 here against 128 without gamma.
    EXPECT_EQ(gamma.getPixelAt(2, 0).getRed(), int(255.0 * std::pow(0.5, 1.0 / 2.2) + 0.5));
}

TEST(ImageResampler, TranslucentColourKeepsItsHueThroughPremultiplication)
{
    // Half-transparent red beside fully transparent black: the colour is resampled un-premultiplied.
    juce::Image image(juce::Image::ARGB, 4, 1, true);
    // Pixels 2 and 3 keep their zeros from creation, so destination pixel 0 averages two red
    // pixels and pixel 1 two transparent ones.
    image.setPixelAt(0, 0, juce::Colour(0x80ff0000));
    image.setPixelAt(1, 0, juce::Colour(0x80ff0000));
    const juce::Image out = orx::ResampleImage(image, 2, 1, "box", 1.0);
    // Reads the stored, premultiplied bytes; getPixelAt would hand back the colour with the alpha
    // divided out.
    const juce::Image::BitmapData data(out, juce::Image::BitmapData::readOnly);
    const auto& left = *reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(0, 0));
    EXPECT_EQ(left.getAlpha(), 128);
    // 32767 >> 8 is 127, so 126 to 128 pass.
    EXPECT_NEAR(left.getRed(), (255 * 128 + 127) >> 8, 1); // full red, premultiplied again
    EXPECT_EQ(left.getGreen(), 0);
    EXPECT_EQ(out.getPixelAt(1, 0).getARGB(), 0u);
}

TEST(ImageResampler, ShrinkingASupersampledDrawingMatchesADirectDrawing)
{
    // A circle drawn at three times the size and shrunk must look like the same circle drawn anti-aliased at 1×.
    const auto draw = [](int size) {
        juce::Image image(juce::Image::ARGB, size, size, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::orange);
        // At size 40 the circle spans 8 to 32 on both axes, at size 120 it spans 24 to 96.
        g.fillEllipse(juce::Rectangle<float>(0.2f, 0.2f, 0.6f, 0.6f) * float(size));
        return image;
    };
    const juce::Image direct = draw(40);
    for (const char* name : {"lanczos4", "mitchell", "box", "catmullrom"})
    {
        const juce::Image shrunk = orx::ResampleImage(draw(120), 40, 40, name, 1.0);
        int worst = 0;
        for (int y = 0; y < 40; ++y)
        {
            for (int x = 0; x < 40; ++x)
            {
                worst = std::max(
                    worst, std::abs(int(shrunk.getPixelAt(x, y).getAlpha()) - int(direct.getPixelAt(x, y).getAlpha())));
            }
        }
        // Only alpha is compared across the image, and loosely, because edge pixels depend on how
        // coverage was sampled.
        EXPECT_LE(worst, 48) << name;
        EXPECT_EQ(shrunk.getPixelAt(20, 20), direct.getPixelAt(20, 20)) << name;
        // Pixel (2, 2) lies about 25 pixels from the centre of a circle of radius 12, so ringing
        // from kernels with negative lobes must not reach it.
        EXPECT_EQ(shrunk.getPixelAt(2, 2).getAlpha(), 0) << name;
    }
}

TEST(ImageResampler, RefusesUnknownFiltersAndOversizedSources)
{
    const juce::Image small(juce::Image::ARGB, 4, 4, true);
    CaptureStdout();
    EXPECT_FALSE(orx::ResampleImage(small, 2, 2, "sharpest", 1.0).isValid());
    EXPECT_EQ(GetCapturedStdout(), "Out of memory!\n");

    // One pixel over the limit and one row high, which keeps the allocation small; the destination
    // is small, so the source width alone causes the refusal.
    const juce::Image wide(juce::Image::SingleChannel, orx::kMaxResampleSide + 1, 1, true);
    CaptureStdout();
    EXPECT_FALSE(orx::ResampleImage(wide, 100, 1, "box", 1.0).isValid());
    EXPECT_EQ(GetCapturedStdout(), "Image is too large!\n");
}

} // namespace
} // namespace kx4::testing
