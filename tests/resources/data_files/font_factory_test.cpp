#include "resources/data_files/font_factory.h"

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

// The cache and its folder are process-wide: the whole life of the font folder is one test.

namespace kx4::testing
{
namespace
{

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

const char* const kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";

TEST(FontFactory, FallsBackUntilTheFolderIsSetThenReadsFontsFromIt)
{
    TempDataFolder data;
    ASSERT_TRUE(juce::File(kRoboto).copyFileTo(data.Root().getChildFile("Roboto-Droid-Medium.ttf")))
        << "needs the Debian package fonts-roboto-unhinted";

    // Before the folder is set: both messages, and the default sans-serif font with the height and style.
    CaptureStderr();
    const juce::Font* early = FontFactory::GetFont("Early-Font.ttf", 9.0f, juce::Font::bold);
    const std::string earlyErrors = GetCapturedStderr();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(earlyErrors.rfind("GetFont: Trying to get typeface Early-Font.ttf before calling SetFontPath\n"
                                "FontFactory::GetFont: could not load font data from ",
                                0),
              0u)
        << earlyErrors;
    EXPECT_EQ(early->getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ(early->getHeight(), 9.0f);
    EXPECT_TRUE(early->isBold());

    FontFactory::SetFontPath(data.Path());
    CaptureStderr();
    const juce::Font* medium = FontFactory::GetFont("Roboto-Droid-Medium.ttf", 12.0f, juce::Font::plain);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(medium->getTypefaceName(), "Roboto");
    EXPECT_NEAR(medium->getHeightInPoints(), 12.0f, 1e-4f);

    // Same key, same font; other flags make another entry, but a font file is its own style.
    EXPECT_EQ(FontFactory::GetFont("Roboto-Droid-Medium.ttf", 12.0f, juce::Font::plain), medium);
    const juce::Font* flagged = FontFactory::GetFont("Roboto-Droid-Medium.ttf", 12.0f, juce::Font::bold);
    EXPECT_NE(flagged, medium);
    EXPECT_EQ(flagged->getTypefaceName(), "Roboto");
    EXPECT_EQ(flagged->getTypefaceStyle(), medium->getTypefaceStyle());

    // A missing file: its full path is reported and the fallback is cached like any font.
    CaptureStderr();
    const juce::Font* missing = FontFactory::GetFont("Missing.ttf", 20000.0f, juce::Font::italic);
    EXPECT_EQ(GetCapturedStderr(),
              "FontFactory::GetFont: could not load font data from " + data.Path("Missing.ttf").toStdString() + "\n");
    EXPECT_EQ(missing->getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ(missing->getHeight(), 10000.0f);
    EXPECT_TRUE(missing->isItalic());
    CaptureStderr();
    EXPECT_EQ(FontFactory::GetFont("Missing.ttf", 20000.0f, juce::Font::italic), missing);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(FontFactory, FilesThatHoldNoFontGiveTheFallback)
{
    TempDataFolder data;
    data.WriteText("Empty.ttf", "");
    data.WriteText("Garbled.ttf", "not a font at all");
    FontFactory::SetFontPath(data.Path());
    for (const char* name : {"Empty.ttf", "Garbled.ttf"})
    {
        CaptureStderr();
        const juce::Font* font = FontFactory::GetFont(name, 11.0f, juce::Font::plain);
        EXPECT_EQ(GetCapturedStderr(),
                  "FontFactory::GetFont: could not load font data from " + data.Path(name).toStdString() + "\n");
        EXPECT_EQ(font->getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << name;
    }
}

} // namespace
} // namespace kx4::testing
