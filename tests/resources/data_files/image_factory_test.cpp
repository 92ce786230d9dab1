/*
 * Checks how bitmaps are found by name and variant, cached and reported when missing. Tests write
 * small PNG files into a temporary folder, ask ImageFactory for them and tell the files apart by
 * pixel width, while captured stderr shows which lookups were reported. A result, even an empty
 * one, stays in the process-wide cache after its test ends, so a name reused with the same variant
 * elsewhere would return the old result instead of reading the new folder.
 */
#include "resources/data_files/image_factory.h"

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The cache is process-wide and keyed by name only: every test asks for names of its own.

namespace kx4::testing
{
namespace
{

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The default of 0.0 makes an image without the property fail a comparison with 0.5. JUCE returns
// a null property set for an invalid image, so callers must check isValid() first.
double Scaling(const juce::Image& image)
{
    return image.getProperties()->getWithDefault("scaling", 0.0);
}

TEST(ImageFactory, LoadsDoubleDensityFilesByNameAndVariant)
{
    TempDataFolder data;
    data.WritePng("knobA@2x.png", 40, 40);
    data.WritePng("knobA-3@2x.png", 60, 60);

    const juce::Image plain = ImageFactory::GetImage(data.Path(), "knobA", -1);
    const juce::Image third = ImageFactory::GetImage(data.Path(), "knobA", 3);
    ASSERT_TRUE(plain.isValid());
    ASSERT_TRUE(third.isValid());
    EXPECT_EQ(plain.getWidth(), 40);
    EXPECT_EQ(third.getWidth(), 60);
    // The files hold two pixels per unit, hence 0.5: the 40-pixel image stands for 20 units.
    EXPECT_EQ(Scaling(plain), 0.5);
    EXPECT_EQ(Scaling(third), 0.5);

    // A hit shares the cached pixels and reads no file.
    data.Root().getChildFile("knobA@2x.png").deleteFile();
    const juce::Image again = ImageFactory::GetImage(data.Path(), "knobA", -1);
    EXPECT_EQ(again.getPixelData(), plain.getPixelData());
}

TEST(ImageFactory, AMissingImageIsReportedOnceAndStaysEmpty)
{
    TempDataFolder data;
    CaptureStderr();
    const juce::Image first = ImageFactory::GetImage(data.Path(), "ghost", 2);
    const std::string firstErrors = GetCapturedStderr();
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(firstErrors,
              "ImageFactory::GetImage: file not found for ghost (" + data.Path("ghost-2@2x.png").toStdString() + ")\n");

    // Looked for once per process: a file that appears later is not read, and nothing more is printed.
    data.WritePng("ghost-2@2x.png", 4, 4);
    CaptureStderr();
    // The file exists by now, so an empty image here proves that the failed lookup itself was
    // cached.
    EXPECT_FALSE(ImageFactory::GetImage(data.Path(), "ghost", 2).isValid());
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(ImageFactory, FileThatIsNoImageIsReportedAsNotFound)
{
    TempDataFolder data;
    data.WriteText("garbled@2x.png", "not a picture");
    CaptureStderr();
    EXPECT_FALSE(ImageFactory::GetImage(data.Path(), "garbled", -1).isValid());
    EXPECT_NE(GetCapturedStderr().find("file not found for garbled"), std::string::npos);
}

TEST(ImageFactory, FurtherFoldersComeFirstSkippingEmptyOnes)
{
    TempDataFolder data;
    data.WritePng("base/panelA@2x.png", 10, 10);
    data.WritePng("b/panelA@2x.png", 20, 20);
    data.WritePng("base/panelB@2x.png", 10, 10);
    data.WritePng("shared/panelC@2x.png", 30, 30);
    data.WriteText("b/panelC@2x.png.orxlink", "..\\shared");

    const juce::StringArray further{"", data.Path("b")};
    // panelA exists in both folders and the one in b wins (20, not 10); panelB falls back to base
    // (10); panelC is reached through the link in b (30).
    EXPECT_EQ(ImageFactory::GetImage(data.Path("base"), "panelA", -1, further).getWidth(), 20);
    EXPECT_EQ(ImageFactory::GetImage(data.Path("base"), "panelB", -1, further).getWidth(), 10);
    EXPECT_EQ(ImageFactory::GetImage(data.Path("base"), "panelC", -1, further).getWidth(), 30);
}

TEST(ImageFactory, ThreadsAskingForOneMissingImageGetOneReport)
{
    TempDataFolder data;
    // Stderr belongs to the whole process, so the capture starts before the first thread and is
    // read after the last join.
    CaptureStderr();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back([&data] { ImageFactory::GetImage(data.Path(), "raced", -1); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    const std::string errors = GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(ImageFactory, KeepsTheBitmapFolder)
{
    ImageFactory::SetBitmapPath("/data/Bitmaps");
    EXPECT_EQ(ImageFactory::GetBitmapPath(), "/data/Bitmaps");
}

} // namespace
} // namespace kx4::testing
