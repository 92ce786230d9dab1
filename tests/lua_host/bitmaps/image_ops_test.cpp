/*
 * Checks the path of raw script pixels into images, their way to PNG files and back, and the
 * cropping of images to their opaque part. Pixel data is built with Bytes(), copied into a cleared
 * image of the same layout and size, then compared either as colours or, through PixelAt(), as
 * stored bytes. The PNG tests also feed the decoder damaged headers and truncated data, which must
 * give an invalid image.
 */
#include "lua_host/gui/bitmaps/image_crop.h"
#include "lua_host/gui/bitmaps/pixel_images.h"
#include "lua_host/gui/bitmaps/png_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx4::testing
{
namespace
{

// Reads the stored, premultiplied value, where Image::getPixelAt would convert it back to a plain
// colour and so hide how it is stored. The cast holds for ARGB images only, and (x, y) must lie
// inside the image.
juce::PixelARGB PixelAt(const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y));
}

// Takes ints because byte values above 127 would not fit a signed char in a braced list. Zero
// bytes are kept, so the result is to be used by its length and not as a C string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
    {
        bytes.push_back(char(v));
    }
    return bytes;
}

TEST(PixelImages, PackedRowsLandInPaddedImageRows)
{
    // 3 × 2 RGB: the image pads each 9-byte row to 12; the script's rows are packed.
    const std::string rgb = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    juce::Image image = orx::CreateClearedImage(orx::PixelLayout::rgb, 3, 2);
    orx::CopyPixelsIntoImage(image, orx::PixelLayout::rgb, rgb.data());

    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    EXPECT_EQ(data.lineStride, 12);
    // Row 1 starts at byte 9 of the packed data but at byte 12 of the image, so one copy of all 18
    // bytes would misplace it. The three padding bytes of a row hold no pixels and are not
    // compared.
    for (int y = 0; y < 2; ++y)
    {
        EXPECT_EQ(std::memcmp(data.getLinePointer(y), rgb.data() + y * 9, 9), 0) << "row " << y;
    }

    const std::string single = Bytes({9, 8, 7, 6, 5, 4});
    juce::Image mask = orx::CreateClearedImage(orx::PixelLayout::single, 3, 2);
    orx::CopyPixelsIntoImage(mask, orx::PixelLayout::single, single.data());
    EXPECT_EQ(mask.getFormat(), juce::Image::SingleChannel);
    // Pixel (2, 1) is packed byte 1 × 3 + 2 = 5, the last one, with value 4.
    EXPECT_EQ(mask.getPixelAt(2, 1).getAlpha(), 4);
}

TEST(PixelImages, RgbaBytesAreStoredWithoutPremultiplying)
{
    const std::string rgba = Bytes({200, 100, 50, 128, 1, 2, 3, 0});
    juce::Image image = orx::CreateClearedImage(orx::PixelLayout::rgba, 2, 1);
    orx::CopyPixelsIntoImage(image, orx::PixelLayout::rgba, rgba.data());

    const juce::PixelARGB first = PixelAt(image, 0, 0);
    // Alpha 128 is 0x80, and 200, 100, 50 stay 0xc8, 0x64, 0x32; premultiplying would have halved
    // them, 200 to about 100.
    EXPECT_EQ(first.getNativeARGB(), 0x80c86432u);
    // Colour under zero alpha stays too, where premultiplying would have made it 0.
    EXPECT_EQ(PixelAt(image, 1, 0).getNativeARGB(), 0x00010203u);
}

TEST(PngFiles, RawPixelsSurviveAPngRoundTrip)
{
    // Alpha is 0 or 255 throughout, and the transparent pixel is all zero, so premultiplying
    // changes nothing and the round trip can be compared exactly.
    const std::string rgba = Bytes({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 10, 20, 30, 255});
    juce::Image image = orx::CreateClearedImage(orx::PixelLayout::rgba, 2, 2);
    orx::CopyPixelsIntoImage(image, orx::PixelLayout::rgba, rgba.data());

    const juce::TemporaryFile file(".png");
    ASSERT_TRUE(orx::SavePNG(image, file.getFile()));
    juce::MemoryBlock data;
    ASSERT_TRUE(file.getFile().loadFileAsData(data));
    const juce::Image back = orx::DecodePNG(data.getData(), data.getSize());
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.getFormat(), juce::Image::ARGB);
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 2; ++x)
        {
            EXPECT_EQ(back.getPixelAt(x, y), image.getPixelAt(x, y)) << x << "," << y;
        }
    }
}

TEST(PngFiles, SavingOverALargerFileLeavesOnlyTheNewData)
{
    const juce::TemporaryFile file(".png");
    // Far longer than the PNG of a 4 × 4 image, so a save that did not shorten the file would
    // leave a tail of this text.
    ASSERT_TRUE(file.getFile().replaceWithText(juce::String::repeatedString("x", 100000)));
    const juce::Image image = orx::CreateClearedImage(orx::PixelLayout::rgb, 4, 4);
    ASSERT_TRUE(orx::SavePNG(image, file.getFile()));

    juce::MemoryOutputStream expected;
    juce::PNGImageFormat().writeImageToStream(image, expected);
    juce::MemoryBlock written;
    ASSERT_TRUE(file.getFile().loadFileAsData(written));
    // Compares sizes as well as bytes, so leftover data after the image would show.
    EXPECT_EQ(written, expected.getMemoryBlock());
}

TEST(PngFiles, RefusesDataThatIsNoPngOrDeclaresAHugeImage)
{
    const juce::Image image = orx::CreateClearedImage(orx::PixelLayout::rgb, 2, 2);
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat().writeImageToStream(image, encoded);
    const juce::MemoryBlock good = encoded.getMemoryBlock();
    ASSERT_TRUE(orx::DecodePNG(good.getData(), good.getSize()).isValid());

    // Overwrites the size in a copy of the good file. After the 8-byte signature and the 8 bytes
    // of chunk length and type, the width takes bytes 16 to 19 and the height 20 to 23, highest
    // byte first: 20000 becomes 00 00 4e 20.
    const auto withSize = [&good](uint32_t width, uint32_t height) {
        juce::MemoryBlock forged(good);
        auto* p = static_cast<uint8_t*>(forged.getData());
        for (int i = 0; i < 4; ++i)
        {
            p[16 + i] = uint8_t(width >> (24 - 8 * i));
            p[20 + i] = uint8_t(height >> (24 - 8 * i));
        }
        return forged;
    };
    // The first two have one long side but few pixels (20000 × 10 is 200,000), the third has no
    // width, and the last has a pixel count that overflows 32 bits.
    for (const auto& [width, height] : {std::pair{20000u, 10u}, {10u, 70000u}, {0u, 5u}, {0x7fffffffu, 0x7fffffffu}})
    {
        const juce::MemoryBlock forged = withSize(width, height);
        EXPECT_FALSE(orx::DecodePNG(forged.getData(), forged.getSize()).isValid()) << width << " x " << height;
    }
    const std::string text = "not a png at all, though long enough";
    EXPECT_FALSE(orx::DecodePNG(text.data(), text.size()).isValid());
    // Twenty bytes end right after the width, before the height.
    EXPECT_FALSE(orx::DecodePNG(good.getData(), 20).isValid());
}

TEST(ImageCrop, OpaqueAreaSnapsToTheGranularityGrid)
{
    struct Case
    {
        std::vector<juce::Point<int>> opaque;
        int granularity;
        juce::Rectangle<int> expected;
    };
    // The left and top edges round down to the grid, the right and bottom edges up. For (1, 2) and
    // (7, 3) with granularity 2, x spans 1 to 8 and becomes 0 to 8, while y spans 2 to 4 and
    // stays.
    const Case cases[] = {
        {{{5, 5}}, 1, {5, 5, 1, 1}},           {{{5, 5}}, 4, {4, 4, 4, 4}}, {{{5, 5}}, 3, {3, 3, 3, 3}},
        {{{1, 2}, {7, 3}}, 2, {0, 2, 8, 2}},   {{{9, 9}}, 4, {8, 8, 4, 4}}, // reaches beyond the 10 × 10 image
        {{{0, 0}, {9, 9}}, 1, {0, 0, 10, 10}},
    };
    for (const Case& c : cases)
    {
        juce::Image image(juce::Image::ARGB, 10, 10, true);
        for (const auto& p : c.opaque)
        {
            // Alpha 1 is the lowest that is not transparent, and it must already count as opaque.
            image.setPixelAt(p.x, p.y, juce::Colour(0x01000000));
        }
        const auto area = orx::FindOpaqueArea(image, c.granularity);
        ASSERT_TRUE(area.has_value());
        EXPECT_EQ(*area, c.expected) << "granularity " << c.granularity;
    }
    // A fully transparent image gives no area at all, not an empty rectangle.
    EXPECT_FALSE(orx::FindOpaqueArea(juce::Image(juce::Image::ARGB, 10, 10, true), 1).has_value());
}

TEST(ImageCrop, CopiedAreaKeepsPixelsAndClearsWhatLiesOutside)
{
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    image.setPixelAt(9, 9, juce::Colours::red);
    image.setPixelAt(8, 9, juce::Colour(0x80102030));
    // The area runs to 12 in a 10 × 10 image, so only its upper left 2 × 2 pixels have a source.
    // Source (9, 9) lands at (1, 1), and (8, 9) at (0, 1).
    const juce::Image cut = orx::CopyImageArea(image, {8, 8, 4, 4});
    ASSERT_EQ(cut.getBounds(), juce::Rectangle<int>(0, 0, 4, 4));
    EXPECT_EQ(cut.getPixelAt(1, 1), juce::Colours::red);
    // Compared as stored, since turning a half-transparent pixel back into a colour could round
    // away a difference.
    EXPECT_EQ(PixelAt(cut, 0, 1).getNativeARGB(), PixelAt(image, 8, 9).getNativeARGB());
    // This one would come from (11, 11), outside the source; (0, 0) below comes from (8, 8),
    // inside it but transparent.
    EXPECT_EQ(cut.getPixelAt(3, 3).getARGB(), 0u);
    EXPECT_EQ(cut.getPixelAt(0, 0).getARGB(), 0u);
}

} // namespace
} // namespace kx4::testing
