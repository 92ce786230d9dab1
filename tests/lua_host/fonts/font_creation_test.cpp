// createFont, createFontInPoints, the copies and the font value's methods.

#include "fonts_fixture.h"

#include "platform/luaintf/LuaRef.h"
#include "support/temp_data_folder.h"

namespace kx4::testing
{
namespace
{

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Checks font values made from Lua by comparing their records with fonts built directly in JUCE. A
// test lets Run execute a snippet that leaves its results in globals, then looks at them in C++,
// fonts through Font and plain numbers through Number. The helper here supplies an independent
// yardstick: it loads a file of the data folder as a typeface, without the functions under test,
// and sets its height. Many checks concern a record's baselineOffset, which can stem from another
// height than that of the font beside it.
juce::Font DataFontAt(const char* name, float height)
{
    juce::MemoryBlock data;
    EXPECT_TRUE(juce::File(DataFont(name)).loadFileAsData(data));
    juce::Font font(juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()));
    return font.withHeight(height);
}

TEST_F(FontsTest, WithoutArgumentsTheDefaultFontOfHeight14)
{
    ASSERT_EQ(Run("f = P.createFont()"), "");
    const orx::LuaFontRecord& f = Font("f");
    EXPECT_EQ(f.font, juce::Font());
    EXPECT_FLOAT_EQ(f.font.getHeight(), 14.0f);
    // The offset is the distance from the middle of the text line down to its baseline: an ascent
    // of 11 and a descent of 3 put the middle at 7 and the baseline at 11, so the offset is (11 -
    // 3) / 2 = 4.
    EXPECT_FLOAT_EQ(f.baselineOffset, (f.font.getAscent() - f.font.getDescent()) / 2);
    EXPECT_GT(f.baselineOffset, 0.0f);
}

TEST_F(FontsTest, KindsNamesAndStyles)
{
    struct Case
    {
        const char* call;
        juce::String typeface;
        float height;
        int style;
    };
    // The style is a sum of flags, so 3 is bold and italic and 7 adds the underline. A style given
    // as a string counts as plain instead of raising an error, and a missing height means 15, not
    // the 14 of a call without arguments.
    const Case cases[] = {
        {"P.createFont(1)", juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain},
        {"P.createFont(2, 3, 20)", juce::Font::getDefaultSerifFontName(), 20.0f, juce::Font::bold | juce::Font::italic},
        {"P.createFont(3, 'bold', 9)", juce::Font::getDefaultMonospacedFontName(), 9.0f, juce::Font::plain},
        {"P.createFont('Roboto', 4, 12.5)", "Roboto", 12.5f, juce::Font::underlined},
        {"P.createFont('Roboto', 7)", "Roboto", 15.0f, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(std::string("f = ") + c.call), "");
        const orx::LuaFontRecord& f = Font("f");
        EXPECT_EQ(f.font.getTypefaceName(), c.typeface);
        EXPECT_FLOAT_EQ(f.font.getHeight(), c.height);
        EXPECT_EQ(f.font.getStyleFlags(), c.style);
        EXPECT_FLOAT_EQ(f.baselineOffset, (f.font.getAscent() - f.font.getDescent()) / 2);
    }
}

TEST_F(FontsTest, AFontFileGivesItsTypefaceWithoutTheStyleAndTheOffsetOfHeight14)
{
    ASSERT_EQ(Run("f = P.createFont(MEDIUM, 1, 30)"), "");
    const orx::LuaFontRecord& f = Font("f");
    EXPECT_EQ(f.font.getTypefaceName(), "Roboto");
    EXPECT_EQ(f.font.getTypefaceStyle(), "Medium");
    // The call asked for style 1, which is bold; a file brings its own style, so the flag is
    // dropped.
    EXPECT_FALSE(f.font.isBold());
    EXPECT_FLOAT_EQ(f.font.getHeight(), 30.0f);
    const juce::Font at14 = DataFontAt("Roboto-Droid-Medium.ttf", 14.0f);
    EXPECT_FLOAT_EQ(f.baselineOffset, (at14.getAscent() - at14.getDescent()) / 2);
    // Ascent and descent grow with the height, so an offset taken at 30 would be about 30 / 14 =
    // 2.1 times as large. The inequality catches a change that starts to measure at the requested
    // height.
    EXPECT_NE(f.baselineOffset, (f.font.getAscent() - f.font.getDescent()) / 2);
}

TEST_F(FontsTest, AReferenceTextGetsTheRequestedVisibleHeight)
{
    // The ink of the reference text is measured in the resulting font, so the correction is checked end to end.
    for (const char* source : {"REGULAR", "'Roboto'"})
    {
        SCOPED_TRACE(source);
        ASSERT_EQ(Run(std::string("f = P.createFont(") + source + ", 0, 30, 'Hx')"), "");
        const double inkHeight = Number("select(4, P.measureText('Hx', 1000, 1, f, true))");
        EXPECT_NEAR(inkHeight, 30.0, 0.6);
        // The ink covers only part of a line, so ink 30 high needs a taller font; one left at the
        // requested 30 would fail here.
        EXPECT_GT(Font("f").font.getHeight(), 35.0f);
    }

    // Text without ink counts as 7 pixels high at height 15.
    ASSERT_EQ(Run("f = P.createFont(REGULAR, 0, 14, '   ')"), "");
    // The factor is 15 / 7, so the requested 14 becomes a font height of 30.
    EXPECT_FLOAT_EQ(Font("f").font.getHeight(), 14.0f * 15.0f / 7.0f);
}

TEST_F(FontsTest, PointSizesFromFilesAndCopies)
{
    ASSERT_EQ(Run(R"lua(
        f = P.createFontInPoints(MEDIUM, 12)
        points = P.getFontSizeInPoints(nil, nil, nil, f)
        big = P.copyFontWithPoints(f, 20)
        bigPoints = P.getFontSizeInPoints(1, 2, 3, big)
        under = P.copyFontWithUnderline(big)
    )lua"),
              "");
    const orx::LuaFontRecord& f = Font("f");
    EXPECT_EQ(f.font.getTypefaceName(), "Roboto");
    EXPECT_NEAR(f.font.getHeightInPoints(), 12.0f, 1e-4f);
    EXPECT_NEAR(Number("points"), 12.0, 1e-4);
    EXPECT_NEAR(Number("bigPoints"), 20.0, 1e-4);

    // A copy keeps the offset of its source's height; the underlined copy is the same font, underlined.
    const orx::LuaFontRecord& big = Font("big");
    EXPECT_FLOAT_EQ(big.baselineOffset, (f.font.getAscent() - f.font.getDescent()) / 2);
    const orx::LuaFontRecord& under = Font("under");
    EXPECT_TRUE(under.font.isUnderlined());
    EXPECT_FALSE(big.font.isUnderlined());
    EXPECT_FLOAT_EQ(under.font.getHeight(), big.font.getHeight());
    // The underlined copy measures its source's font anew instead of taking over the source's
    // offset: big carries the offset of the 12 point font, while under gets the one that belongs
    // to 20 points.
    EXPECT_FLOAT_EQ(under.baselineOffset, (big.font.getAscent() - big.font.getDescent()) / 2);
}

TEST_F(FontsTest, AFileWithoutFontDataFallsBackToTheDefaultTypefaceWithAMessage)
{
    TempDataFolder folder;
    const juce::File notAFont = folder.WriteText("not-a-font.ttf", "hello");
    SetGlobal("BAD", notAFont.getFullPathName());
    CaptureStderr();
    ASSERT_EQ(Run("f = P.createFontInPoints(BAD, 12)\ng = P.createFont(BAD, 1, 20)"), "");
    const std::string message =
        "LuaComponent createFontFromFile: could not load font data from " + notAFont.getFullPathName().toStdString();
    EXPECT_EQ(GetCapturedStderr(), message + "\n" + message + "\n");

    const orx::LuaFontRecord& f = Font("f");
    EXPECT_EQ(f.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_NEAR(f.font.getHeightInPoints(), 12.0f, 1e-4f);
    // In this fallback the offset is measured at a plain height equal to the point number, 12,
    // although the font's own height is 12 points.
    const juce::Font at12(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    EXPECT_FLOAT_EQ(f.baselineOffset, (at12.getAscent() - at12.getDescent()) / 2);
    EXPECT_FALSE(Font("g").font.isBold());
    EXPECT_FLOAT_EQ(Font("g").font.getHeight(), 20.0f);
}

TEST_F(FontsTest, BadArgumentsRaiseTheirMessages)
{
    struct Case
    {
        const char* call;
        const char* error;
    };
    // Whole numbers outside 1 to 3 and fractions are refused alike. In the getFontSizeInPoints row
    // the font stands in the first place, so the fourth argument is the one reported as absent.
    const Case cases[] = {
        {"P.createFont(4)", "bad argument #1 to 'createFont' (expected integer between 1 and 3, or string)"},
        {"P.createFont(1.5)", "bad argument #1 to 'createFont' (expected integer between 1 and 3, or string)"},
        {"P.createFont({})", "bad argument #1 to 'createFont' (expected integer between 1 and 3, or string)"},
        {"P.createFont(1, 8)", "bad argument #2 to 'createFont' (expected a combination of style flags 0, 1, 2 and 4)"},
        {"P.createFont(1, -1)",
         "bad argument #2 to 'createFont' (expected a combination of style flags 0, 1, 2 and 4)"},
        {"P.createFontInPoints('/no/such/font.ttf', 12)", "Font fil /no/such/font.ttf does not exist.\n"},
        {"P.getFontSizeInPoints(P.createFont())",
         "bad argument #4 to 'getFontSizeInPoints' (LuaComponent.font expected, got no value)"},
        {"P.copyFontWithPoints('f', 3)",
         "bad argument #1 to 'copyFontWithPoints' (LuaComponent.font expected, got string)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Run(std::string("local _ = ") + c.call), c.error) << c.call;
    }
}

TEST_F(FontsTest, FontValueMethodsAndCollection)
{
    // A height of 12.25 gives a line height of 13, so it is rounded up. Extra kerning adds its
    // factor times the font height for each of the seven letters: 7 * 0.1 * 12.25 = 8.575. The
    // state calls __gc once more when it disposes of the value, so the method has to bear repeated
    // calls. Under pcall Lua knows no name for the called function, hence the '?' in the message.
    ASSERT_EQ(Run(R"lua(
        local f = P.createFont(REGULAR, 0, 12.25)
        assert(f:LineHeight() == 13 and f:ExactHeight() == 12.25)
        local plain = P.getTextWidth{text = "kerning", font = f}
        f:SetExtraKerningFactor(0.1)
        local wide = P.getTextWidth{text = "kerning", font = f}
        assert(math.abs(wide - plain - 7 * 0.1 * 12.25) < 0.01, wide - plain)

        -- Collected twice: the second time finds no record; a font value without one has no height and no use.
        local gc = getmetatable(f).__gc
        gc(f)
        gc(f)
        assert(select("#", f:LineHeight()) == 0 and select("#", f:ExactHeight()) == 0)
        local ok, message = pcall(P.measureText, "x", 10, 1, f)
        assert(message:find("bad argument #4 to '?' (bad font)", 1, true), message)
        ok, message = pcall(P.copyFontWithUnderline, f)
        assert(message:find("(bad font)", 1, true), message)

        ok, message = pcall(f.LineHeight, io.stdout)
        assert(message:find("LuaComponent.font expected, got userdata", 1, true), message)
    )lua"),
              "");
}

TEST_F(FontsTest, ReferencesToFontValues)
{
    ASSERT_EQ(Run("f = P.createFont(1, 0, 11)"), "");
    EXPECT_EQ(orx::LuaRefToFont(LuaIntf::LuaRef::global(L, "f")), &Font("f"));
    EXPECT_EQ(orx::LuaRefToFont(LuaIntf::LuaRef()), nullptr);
    EXPECT_EQ(orx::LuaRefToFont(LuaIntf::LuaRef::global(L, "nothing")), nullptr);
    EXPECT_EQ(orx::LuaRefToFont(LuaIntf::LuaRef::global(L, "REGULAR")), nullptr);

    // Another kind of full userdata is a script's mistake, raised as the argument error.
    lua_pushcfunction(L, [](lua_State* state) {
        orx::LuaRefToFont(LuaIntf::LuaRef::global(state, "io.stdout"));
        return 0;
    });
    // The error has to be raised inside a protected call; without one Lua would run its panic
    // handler and end the process.
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("LuaComponent.font expected, got userdata"), std::string::npos);
    lua_pop(L, 1);
}

} // namespace
} // namespace kx4::testing
