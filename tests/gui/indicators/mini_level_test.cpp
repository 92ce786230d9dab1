/*
 * Checks the small level meter by painting it to an image and reading the alpha of chosen pixel
 * rows. The meter takes its level from an attached variable, and timer ticks both refresh that
 * level and let the trail of an earlier bar fade. Tests that want only the current bar therefore
 * settle the meter first, while the fade test watches the trail tick by tick. The last test draws
 * meters in all three modes to screenshots.
 */
#include "gui/indicators/mini_level.h"
#include "indicator_fixture.h"

namespace
{

using namespace VoltariumGUI;
using namespace kx4::testing;

const juce::Colour kGreen(0xff9be14c);

struct MiniLevelTest : testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

// Paints the meter at the scale and answers the alpha of the pixel row at y points (centre column).
struct Painted
{
    juce::Image image;
    float scale;
    float AlphaAt(float y) const
    {
        // Converts points to a pixel row: at scale 8, y = 9 reads row 72, the top row of that
        // point.
        return image.getPixelAt(image.getWidth() / 2, static_cast<int>(y * scale)).getFloatAlpha();
    }
};

Painted Paint(MiniLevel& meter, float scale = 8.0f)
{
    return {meter.createComponentSnapshot(meter.getLocalBounds(), true, scale), scale};
}

// A new meter's trail holds level 0 (a full lower bar on a bipolar meter): let it fade at the current level.
void Settle(MiniLevel& meter)
{
    // Sixteen ticks are one more than the fifteen during which a trail can still be seen, so only
    // the current bar is left. The painted images are thrown away.
    for (int tick = 0; tick < 16; ++tick)
    {
        meter.ControlTimerTick();
        Paint(meter, 1.0f);
    }
}

TEST_F(MiniLevelTest, BarsOfEachModeCoverTheirShare)
{
    struct Case
    {
        int mode;
        float value;
        float top, upperMiddle, lowerMiddle, bottom; // alpha at y = 1, 7, 9, 15 of a 16-point meter
    };
    // Positive bars grow from the bottom: 5 of 10 lights the lower half. Negative bars are full at
    // 0 and shrink towards the top as the level rises. Bipolar bars start at the middle, 5: 10
    // fills the upper half and 0 the lower. Levels beyond 0 to 10 are held at the ends, as 25 and
    // -4 show.
    const Case cases[] = {
        {MiniLevel::Positive, 5.0f, 0, 0, 1, 1},  {MiniLevel::Positive, 10.0f, 1, 1, 1, 1},
        {MiniLevel::Positive, 25.0f, 1, 1, 1, 1}, {MiniLevel::Positive, -4.0f, 0, 0, 0, 0},
        {MiniLevel::Negative, 0.0f, 1, 1, 1, 1},  {MiniLevel::Negative, 5.0f, 1, 1, 0, 0},
        {MiniLevel::Negative, 10.0f, 0, 0, 0, 0}, {MiniLevel::Bipolar, 10.0f, 1, 1, 0, 0},
        {MiniLevel::Bipolar, 0.0f, 0, 0, 1, 1},   {MiniLevel::Bipolar, 5.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        MiniLevel meter(6, 16, kGreen, c.mode);
        float variable = c.value;
        meter.SetLevelValue(&variable);
        Settle(meter);
        const Painted p = Paint(meter);
        const float expected[] = {c.top, c.upperMiddle, c.lowerMiddle, c.bottom};
        // Rows 7 and 9 lie on either side of the middle at 8, clear of the thin centre line that
        // the bipolar mode draws there.
        const float rows[] = {1.0f, 7.0f, 9.0f, 15.0f};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p.AlphaAt(rows[i]), expected[i], 0.01f)
                << "mode " << c.mode << " value " << c.value << " at y " << rows[i];
    }
}

TEST_F(MiniLevelTest, BipolarMiddleKeepsAQuarterPointCentreLine)
{
    MiniLevel meter(6, 16, kGreen, MiniLevel::Bipolar);
    float variable = 5.0f;
    meter.SetLevelValue(&variable);
    Settle(meter);
    // The middle of 16 points is y = 8, pixel row 64 at this scale, so the line takes one row
    // above that edge and one below. The rows next to them must be fully clear.
    const Painted p = Paint(meter, 8.0f); // 0.25 points = 2 pixel rows: 63 and 64
    EXPECT_GT(p.image.getPixelAt(24, 63).getFloatAlpha(), 0.9f);
    EXPECT_GT(p.image.getPixelAt(24, 64).getFloatAlpha(), 0.9f);
    EXPECT_EQ(p.image.getPixelAt(24, 62).getAlpha(), 0);
    EXPECT_EQ(p.image.getPixelAt(24, 65).getAlpha(), 0);
}

TEST_F(MiniLevelTest, TransformMapsTheVariableBeforeScaling)
{
    MiniLevel meter(6, 16, kGreen, MiniLevel::Positive);
    float variable = 1.0f;
    meter.SetLevelValue(&variable);
    // The raw 1.0 would light only the lowest tenth of the meter. Mapped to 10 it fills it, so the
    // row near the top is lit.
    meter.SetTransform([](float v) { return v * 10.0f; });
    EXPECT_NEAR(Paint(meter).AlphaAt(1.0f), 1.0f, 0.01f);
}

TEST_F(MiniLevelTest, OldBarFadesOverFifteenTicksAfterTheLevelDrops)
{
    MiniLevel meter(6, 16, kGreen, MiniLevel::Positive);
    float variable = 5.0f;
    meter.SetLevelValue(&variable);
    Paint(meter);
    variable = 0.0f;
    float previous = 1.0f;
    for (int tick = 1; tick <= 15; ++tick)
    {
        meter.ControlTimerTick();
        EXPECT_EQ(meter.GetShownValue(), 0.0f);
        // At level 5 the old bar covered y 8 to 16, and at 0 the new bar is empty. Anything seen
        // at y = 12 is therefore trail alone.
        const float trail = Paint(meter).AlphaAt(12.0f);
        EXPECT_LE(trail, previous) << "tick " << tick; // equal only in the last 8-bit steps
        EXPECT_GT(trail, 0.0f) << "tick " << tick;
        previous = trail;
    }
    // After the fifteenth tick a trace still remains, but of no more than two 8-bit steps; the
    // sixteenth clears it completely.
    EXPECT_NEAR(previous, 0.0f, 0.01f);
    meter.ControlTimerTick();
    EXPECT_EQ(Paint(meter).AlphaAt(12.0f), 0.0f);
}

TEST_F(MiniLevelTest, WithoutVariableTheMeterStaysAtZero)
{
    MiniLevel meter(6, 16, kGreen, MiniLevel::Positive);
    float variable = 8.0f;
    meter.SetLevelValue(&variable);
    // Detaching brings the shown level back to 0, and the tick after it must not pick up the old
    // 8.
    meter.SetLevelValue(nullptr);
    meter.ControlTimerTick();
    EXPECT_EQ(meter.GetShownValue(), 0.0f);
}

// The three factory colours in each mode, with a falling trail on the positive meters.
struct MeterRow : juce::Component
{
    std::vector<std::unique_ptr<MiniLevel>> meters;
    // The meters point into this array, so changing an entry moves its meter at the next tick.
    float values[9] = {7.0f, 4.0f, 9.5f, 3.0f, 6.0f, 0.5f, 8.0f, 5.0f, 1.5f};

    MeterRow()
    {
        const juce::Colour colours[] = {juce::Colour(0xff9be14c), juce::Colour(0xffefa658), juce::Colour(0xffe43636)};
        for (int i = 0; i < 9; ++i)
        {
            // The remainder picks the colour and the quotient the mode: meter 4 has the second
            // colour in mode 1. The modes therefore stand in groups of three.
            auto meter = std::make_unique<MiniLevel>(6, 16, colours[i % 3], i / 3);
            meter->SetLevelValue(&values[i]);
            meter->setTopLeftPosition(6 + i * 12, 6);
            addAndMakeVisible(*meter);
            meters.push_back(std::move(meter));
        }
        // The last meter starts at 102 and is 6 wide, ending at 108, which leaves the same 6-point
        // margin as on the left.
        setSize(6 + 9 * 12, 28);
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff2b2d31));
        g.setColour(juce::Colour(0xff1a1b1e));
        // The dark wells are painted by the row because a meter is transparent wherever it is not
        // lit.
        for (auto& meter : meters)
            g.fillRect(meter->getBounds());
    }
};

TEST_F(MiniLevelTest, ScreenshotsAtOneAndTwoTimes)
{
    MeterRow row;
    // Let the positive meters fall for a few frames so their trails show.
    for (int frame = 0; frame < 4; ++frame)
    {
        // Only the first three meters fall. Four frames leave 0.7 to the fourth power, about 0.24,
        // so 7.0 ends near 1.7.
        for (int i = 0; i < 3; ++i)
            row.values[i] *= 0.7f;
        for (auto& meter : row.meters)
        {
            meter->ControlTimerTick();
            Paint(*meter, 1.0f);
        }
    }
    Shoot(row, "mini_level_1x.png", 1.0f);
    Shoot(row, "mini_level_2x.png", 2.0f);
}

} // namespace
