/*
 * Paints waveforms into transparent images and measures the inked pixels, then checks how Lua
 * scripts create a waveform and share its values. A waveform keeps two floats per bar in a shared
 * buffer; PaintWaveform writes them there and paints, and InkedRows and BarCentre find a bar again
 * in the image. Bar edges fall between pixels, so most measurements allow one row of error. The
 * Lua tests use a state of their own and check that the buffer is the same object on both sides
 * and can outlive its waveform.
 */
#include "lua_widgets/waveform.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <gtest/gtest.h>

#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{
namespace
{

constexpr int kHeight = 40;

// The inked rows of column x: (first, last), or (-1, -1) when the column is empty.
std::pair<int, int> InkedRows(const juce::Image& image, int x)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        // Edge pixels are only partly covered; one counts as inked from about half coverage on.
        if (image.getPixelAt(x, y).getAlpha() >= 128)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

// Paints the waveform with every pair set to `pair` (or the pairs given) at (x, y) into a transparent image.
juce::Image PaintWaveform(Waveform& waveform, int width, const std::vector<std::pair<float, float>>& pairs, int x = 0,
                          int y = 0)
{
    // The values go straight into the waveform's own buffer and stay there after painting, which
    // lets a test paint again without setting them.
    float* values = waveform.GetValues()->data();
    for (int j = 0; j < waveform.GetBarCount(); ++j)
    {
        // A single pair serves all bars; otherwise the list must have at least one pair per bar.
        const auto& pair = pairs.size() == 1 ? pairs[0] : pairs[static_cast<std::size_t>(j)];
        values[2 * j] = pair.first;
        values[2 * j + 1] = pair.second;
    }
    // The image grows by the offset so that a shifted waveform still fits. It starts out cleared,
    // so any alpha found later is ink.
    juce::Image image(juce::Image::ARGB, width + x, kHeight + y, true);
    juce::Graphics g(image);
    waveform.Paint(x, y, g);
    return image;
}

// Centre column of bar j.
int BarCentre(const Waveform& waveform, int j)
{
    // Each bar is preceded by a gap. With 10 bars on a width of 100, bar 5 starts at 6.364 + 5 *
    // 9.364 = 53.18 and its centre falls in column 54. The paint offset is not included; callers
    // add it.
    return static_cast<int>(waveform.GetGap() + static_cast<float>(j) * (waveform.GetGap() + Waveform::kBarWidth) +
                            Waveform::kBarWidth / 2.0f);
}

TEST(Waveform, SpreadsTheBarsEvenlyWithEqualGapsAtBothEnds)
{
    Waveform waveform(100, kHeight, 10);
    // Ten bars of width 3 leave 70 of the 100 columns, shared by 11 gaps: one before each bar and
    // one after the last.
    EXPECT_NEAR(waveform.GetGap(), 70.0f / 11.0f, 1e-5f);

    const juce::Image image = PaintWaveform(waveform, 100, {{-1.0f, 1.0f}}, 20, 0);
    int firstColumn = -1;
    int lastColumn = -1;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        // Bars are centred on this row, so even the shortest, 8 rows high, crosses it.
        if (image.getPixelAt(x, kHeight / 2).getAlpha() >= 128)
        {
            if (firstColumn < 0)
                firstColumn = x;
            lastColumn = x;
        }
    }
    // Bar 0 starts at x + 6.364, bar 9 ends at x + 100 - 6.364.
    EXPECT_EQ(firstColumn, 26);
    EXPECT_EQ(lastColumn, 113);
    // The middle column of a bar is fully covered, so it has the exact bar colour with no edge
    // blending.
    EXPECT_EQ(image.getPixelAt(BarCentre(waveform, 4) + 20, kHeight / 2), juce::Colour(Waveform::kBarColour));
}

TEST(Waveform, TapersTheFourBarsAtEachEnd)
{
    struct Case
    {
        int barCount;
        std::vector<float> heights; // share of the full height, per bar
    };
    // The factors from either end are 0.2, 0.4, 0.6 and 0.8. With 6 bars, bar 2 is third from the
    // left and fourth from the right: 0.6 * 0.8 = 0.48. With 2 bars, each gets 0.2 * 0.4 = 0.08,
    // about 3 of the 40 rows.
    const Case cases[] = {
        {10, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f}},
        // The tapers overlap and both apply.
        {6, {0.2f, 0.4f, 0.48f, 0.48f, 0.4f, 0.2f}},
        // Fewer bars than one taper: only the bars that exist are scaled, each by both ends.
        {2, {0.08f, 0.08f}},
    };
    for (const Case& c : cases)
    {
        Waveform waveform(100, kHeight, c.barCount);
        const juce::Image image = PaintWaveform(waveform, 100, {{-1.0f, 1.0f}});
        for (int j = 0; j < c.barCount; ++j)
        {
            const auto [first, last] = InkedRows(image, BarCentre(waveform, j));
            const float expected = c.heights[static_cast<std::size_t>(j)] * kHeight;
            SCOPED_TRACE(testing::Message() << c.barCount << " bars, bar " << j);
            // Both rows are inclusive, so the height is their difference plus one.
            EXPECT_NEAR(last - first + 1, expected, 1.0f);
            // Centred on the centre line.
            EXPECT_NEAR((first + last + 1) / 2.0f, kHeight / 2.0f, 1.0f);
        }
    }
}

TEST(Waveform, DrawsEachPairBetweenItsEndsClampedToTheDisplay)
{
    struct Case
    {
        std::pair<float, float> pair;
        float top; // rows from the top edge
        float bottom;
    };
    // A value v lands on row 20 + 20 * v. For 0.5 and -0.25 that is rows 30 and 15, and the bar is
    // drawn although the larger value comes first. In the last case 2 is cut to 1, giving rows 30
    // to 40.
    const Case cases[] = {
        {{0.5f, -0.25f}, 20.0f - 0.125f * kHeight, 20.0f + 0.25f * kHeight}, // -1 is the top, +1 the bottom
        {{-3.0f, 3.0f}, 0.0f, kHeight},
        {{2.0f, 0.5f}, 30.0f, kHeight},
    };
    // An offset other than 0 shows that y is added to the rows.
    const int y = 7;
    for (const Case& c : cases)
    {
        Waveform waveform(100, kHeight, 10);
        std::vector<std::pair<float, float>> pairs(10, {0.0f, 0.0f});
        // Of 10 bars, numbers 4 and 5 are outside both tapers, so bar 5 shows its pair at full
        // size.
        pairs[5] = c.pair;
        const juce::Image image = PaintWaveform(waveform, 100, pairs, 0, y);
        const auto [first, last] = InkedRows(image, BarCentre(waveform, 5));
        SCOPED_TRACE(testing::Message() << c.pair.first << ", " << c.pair.second);
        EXPECT_NEAR(first, y + c.top, 1.0f);
        EXPECT_NEAR(last + 1, y + c.bottom, 1.0f);
    }
}

TEST(Waveform, PaintingLeavesTheValuesAloneAndAFreshDisplayDrawsNothing)
{
    // Nobody writes values here, so the pairs are still zero and the bars have no height.
    Waveform fresh(100, kHeight, 10);
    juce::Image blank(juce::Image::ARGB, 100, kHeight, true);
    {
        juce::Graphics g(blank);
        fresh.Paint(0, 0, g);
    }
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(InkedRows(blank, x).first, -1) << x;

    // A second paint tapers the values afresh, not the first paint's result.
    Waveform waveform(100, kHeight, 10);
    // Bar 0 is 0.2 * 40 = 8 rows high. If painting scaled the stored values, the second paint
    // would shrink it to 1.6.
    const juce::Image first = PaintWaveform(waveform, 100, {{-1.0f, 1.0f}});
    juce::Image second(juce::Image::ARGB, 100, kHeight, true);
    {
        juce::Graphics g(second);
        waveform.Paint(0, 0, g);
    }
    const float* values = waveform.GetValues()->data();
    // Ten bars have 20 values, with the first of each pair at an even index.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(values[i], i % 2 == 0 ? -1.0f : 1.0f) << i;
    EXPECT_EQ(InkedRows(second, BarCentre(waveform, 0)), InkedRows(first, BarCentre(waveform, 0)));
}

class WaveformLuaTest : public ::testing::Test
{
protected:
    WaveformLuaTest()
    {
        luaL_openlibs(L);
        // The base type is declared as well, because a test reads a waveform back as a
        // PainterObject.
        PainterObject::declare_lua(L);
        Waveform::declare_lua(L);
    }
    ~WaveformLuaTest() override { lua_close(L); }

    // Runs the chunk; answers its error text, or "" when it ran.
    std::string Run(const char* chunk)
    {
        if (luaL_dostring(L, chunk) == 0)
            return {};
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }

    lua_State* L = luaL_newstate();
};

TEST_F(WaveformLuaTest, ScriptsMakeWaveformsThatNativeCodeTakesAsPainterObjects)
{
    ASSERT_EQ(Run("w = pluginGUI.createWaveform(100.9, 40, 10)\n"
                  "assert(w:NeedsUpdate() == true)\n"
                  "buffer = w:GetValues()\n"
                  "assert(type(buffer) == 'userdata')"),
              "");
    lua_getglobal(L, "w");
    PainterObject* painter = LuaIntf::get<PainterObject*>(L, -1);
    auto* waveform = dynamic_cast<Waveform*>(painter);
    ASSERT_NE(waveform, nullptr);
    // Keeping the width at 100.9 would give a gap of 6.445 instead of 6.364, far outside the
    // tolerance.
    EXPECT_NEAR(waveform->GetGap(), 70.0f / 11.0f, 1e-5f); // width truncated to 100
    EXPECT_TRUE(painter->NeedsUpdate());

    lua_getglobal(L, "buffer");
    // Equal shared pointers mean one buffer and not a copy, so what a script writes is what gets
    // painted.
    EXPECT_EQ(LuaIntf::get<std::shared_ptr<SharedBuffer>>(L, -1), waveform->GetValues());
    lua_pop(L, 2);
}

TEST_F(WaveformLuaTest, RejectsArgumentsThatAreNotNumbers)
{
    EXPECT_NE(Run("pluginGUI.createWaveform(100, 'tall', 10)").find("number expected, got string"), std::string::npos);
    // A missing argument is reported like one of the wrong type, not replaced by a default.
    EXPECT_NE(Run("pluginGUI.createWaveform(100, 40)").find("number expected, got no value"), std::string::npos);
}

TEST_F(WaveformLuaTest, TheValuesOutliveACollectedWaveformWhileAScriptHoldsThem)
{
    // Nothing refers to the waveform once GetValues has returned. The first collection can run its
    // finalizer and the second can free its memory.
    ASSERT_EQ(Run("buffer = pluginGUI.createWaveform(100, 40, 10):GetValues()\n"
                  "collectgarbage() collectgarbage()"),
              "");
    lua_getglobal(L, "buffer");
    const auto buffer = LuaIntf::get<std::shared_ptr<SharedBuffer>>(L, -1);
    lua_pop(L, 1);
    // Two values for each of the 10 bars; index 19, read below, is the last. The shared pointer
    // taken above keeps the buffer alive after the pop.
    ASSERT_EQ(buffer->size(), 20u);
    EXPECT_EQ(buffer->data()[19], 0.0f);
}

} // namespace
} // namespace orx::ui
