/*
 * Checks how the image cache replaces entries and how the blur spreads a single point. The cache
 * test is one sequence on the process-wide cache, where later steps rely on what earlier Add calls
 * left behind. The blur test needs no cache: it blurs one white pixel and checks the reach, the
 * peak and the sum of the result.
 */
#include "lua_host/gui/bitmaps/bitmap_cache.h"
#include "lua_host/gui/bitmaps/image_blur.h"

#include <gtest/gtest.h>

// The cache lives as long as the process: every test stores names of its own.

namespace kx4::testing
{
namespace
{

TEST(BitmapCache, EntriesAreReplacedWhileEveryImageStaysCached)
{
    orx::BitmapCache& cache = orx::BitmapCache::Get();
    // The test never deletes these images: the cache must still know both pointers after the
    // replacement.
    auto* first = new juce::Image(juce::Image::ARGB, 2, 2, true);
    auto* second = new juce::Image(juce::Image::RGB, 3, 3, true);

    EXPECT_FALSE(cache.FindEntry("cache-test-a").has_value());
    EXPECT_FALSE(cache.IsCached(first));

    cache.Add("cache-test-a", first, true, std::string("one"));
    ASSERT_TRUE(cache.FindEntry("cache-test-a").has_value());
    EXPECT_EQ(cache.FindEntry("cache-test-a")->image, first);
    EXPECT_TRUE(cache.FindEntry("cache-test-a")->editable);
    EXPECT_EQ(cache.FindText("cache-test-a"), "one");

    // Without text the earlier text stays; the replaced image stays cached.
    cache.Add("cache-test-a", second, false, std::nullopt);
    EXPECT_EQ(cache.FindEntry("cache-test-a")->image, second);
    EXPECT_FALSE(cache.FindEntry("cache-test-a")->editable);
    EXPECT_EQ(cache.FindText("cache-test-a"), "one");
    EXPECT_TRUE(cache.IsCached(first));
    EXPECT_TRUE(cache.IsCached(second));

    // An entry may hold no image.
    cache.Add("cache-test-b", nullptr, false, std::nullopt);
    ASSERT_TRUE(cache.FindEntry("cache-test-b").has_value());
    EXPECT_EQ(cache.FindEntry("cache-test-b")->image, nullptr);
    EXPECT_FALSE(cache.FindText("cache-test-b").has_value());
    // The null image just stored under cache-test-b must not make null count as cached.
    EXPECT_FALSE(cache.IsCached(nullptr));
}

TEST(ImageBlur, SpreadsAPointOverTheSixBySixKernel)
{
    juce::Image source(juce::Image::SingleChannel, 12, 12, true);
    source.setPixelAt(6, 6, juce::Colours::white);
    juce::Image blurred(juce::Image::SingleChannel, 12, 12, true);
    blurred.setPixelAt(0, 0, juce::Colours::white); // replaced, not blended
    orx::BlurImageInto(blurred, source);

    int total = 0;
    for (int y = 0; y < 12; ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            total += blurred.getPixelAt(x, y).getAlpha();
        }
    }
    EXPECT_EQ(blurred.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_GT(blurred.getPixelAt(6, 6).getAlpha(), 0);
    // An even spread would give 255 / 36, about 7, so 40 leaves room for a kernel weighted towards
    // its middle.
    EXPECT_LT(blurred.getPixelAt(6, 6).getAlpha(), 40);
    EXPECT_GT(blurred.getPixelAt(4, 4).getAlpha(), 0);
    EXPECT_EQ(blurred.getPixelAt(2, 6).getAlpha(), 0); // outside the kernel's reach
    // Allows for rounding by one level in each of the 6 × 6 = 36 pixels: a total from 219 to 291.
    EXPECT_NEAR(total, 255, 36);
}

} // namespace
} // namespace kx4::testing
