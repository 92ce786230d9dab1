/*
 * Exercises the lamp through its size, its painted alpha, its value tracking and its clicks.
 * Brightness is judged from a snapshot of the centre pixel, so those tests depend on the generated
 * bitmaps that the suite registers with the image factory before the first lamp is made. Click
 * tests call mouseDown directly and compare the target variable, the undo list and the gesture
 * counts. A final row of lamps is drawn to screenshots, with two pixel checks on the vector
 * drawing.
 */
#include "gui/indicators/led.h"
#include "indicator_fixture.h"

namespace
{

using namespace VoltariumGUI;
using namespace kx4::testing;

// One bitmap folder for the whole process, as in the product.
struct LedTest : testing::Test
{
    // The images are written before the path is handed to the factory. Each is 24 pixels wide and
    // named as a double-size image, so it measures 12 points on screen, which is the width the
    // tests expect.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDataFolder>();
        WriteLampImage(*folder, "lamp-green", 24, juce::Colour(0xff40e040));
        WriteLampImage(*folder, "lamp-off", 24, juce::Colour(0xff303030));
        ImageFactory::SetBitmapPath(folder->Path());
    }
    static void TearDownTestSuite() { folder.reset(); }

    // GoogleTest builds a new fixture object for each test, so JUCE is started and stopped around
    // each one, while the static folder below lives for the whole suite.
    juce::ScopedJuceInitialiser_GUI gui;
    static std::unique_ptr<TempDataFolder> folder;
};
std::unique_ptr<TempDataFolder> LedTest::folder;

// The alpha of the lamp's centre pixel, with nothing below it.
float CentreAlpha(Led& led)
{
    // At scale 1 one pixel is one point. The snapshot holds the lamp alone, so an unlit lamp
    // without an off bitmap reads as alpha 0.
    const juce::Image shot = led.createComponentSnapshot(led.getLocalBounds(), true, 1.0f);
    return shot.getPixelAt(shot.getWidth() / 2, shot.getHeight() / 2).getFloatAlpha();
}

TEST_F(LedTest, SizeComesFromTheBitmapOrTheArgument)
{
    // Size 0 takes the bitmap's own 12 points and 10 overrides it. With a missing bitmap and size
    // -1 there is nothing to take a size from, so the width is 0.
    EXPECT_EQ(Led("lamp-green", 0).getWidth(), 12);
    EXPECT_EQ(Led("lamp-green", 10).getBounds(), juce::Rectangle<int>(0, 0, 10, 10));
    EXPECT_EQ(Led("no-such-lamp", -1).getWidth(), 0);
}

TEST_F(LedTest, BitmapFadesInWithTheLevelAndCompareModeLightsOnlyTheValue)
{
    struct Case
    {
        bool compare;
        float value;
        float alpha;
    };
    // Alpha is the level divided by 10 and held within 0 to 1: 5 gives 0.5, 14 gives 1 and -3
    // gives 0. In compare mode the level no longer matters: 3 equals the compare value and lights
    // fully, while 5 stays dark.
    const Case cases[] = {{false, 0.0f, 0.0f},  {false, 5.0f, 0.5f}, {false, 10.0f, 1.0f}, {false, 14.0f, 1.0f},
                          {false, -3.0f, 0.0f}, {true, 5.0f, 0.0f},  {true, 3.0f, 1.0f}};
    for (const Case& c : cases)
    {
        Led led("lamp-green", 0);
        float variable = c.value;
        led.SetCompareMode(c.compare);
        led.SetCompareValue(3.0f);
        led.SetLedValue(&variable);
        EXPECT_NEAR(CentreAlpha(led), c.alpha, 0.01f) << "compare " << c.compare << " value " << c.value;
    }
}

TEST_F(LedTest, OffBitmapIsDrawnUnderTheOnBitmapOnlyWhenAsked)
{
    Led led("lamp-green", 0);
    // Setting the off bitmap alone changes nothing on screen; it is drawn only after the
    // on-image-only setting is cleared.
    led.SetOffImage(ImageFactory::GetImage(ImageFactory::GetBitmapPath(), "lamp-off", -1));
    EXPECT_NEAR(CentreAlpha(led), 0.0f, 0.01f); // on bitmap only, and dark
    led.SetOnImageOnly(false);
    EXPECT_NEAR(CentreAlpha(led), 1.0f, 0.01f);
}

TEST_F(LedTest, TimerTickFollowsTheVariable)
{
    Led led("lamp-green", 0);
    float variable = 2.0f;
    led.SetLedValue(&variable);
    EXPECT_EQ(led.GetShownValue(), 2.0f);
    variable = 7.0f;
    // The lamp keeps the value it read when the variable was attached. A later write to the
    // variable shows only after the next timer tick.
    EXPECT_EQ(led.GetShownValue(), 2.0f);
    led.ControlTimerTick();
    EXPECT_EQ(led.GetShownValue(), 7.0f);
    led.SetLedValue(nullptr);
    EXPECT_EQ(led.GetShownValue(), 0.0f);
    led.ControlTimerTick(); // nothing to follow
    EXPECT_EQ(led.GetShownValue(), 0.0f);
}

TEST_F(LedTest, FittingCentresTheBitmapAndOpensTheFrameToClicks)
{
    Led led("lamp-green", 10);
    led.setBounds(100, 50, 10, 10);
    EXPECT_FALSE(led.hitTest(5, 5)); // not fitted: no frame yet
    led.AdjustBounds();
    // The 12-point bitmap is centred on the old 10-point bounds. The centre is at 105, 55, so the
    // new corner is 6 points back from it, at 99, 49.
    EXPECT_EQ(led.getBounds(), juce::Rectangle<int>(99, 49, 12, 12));
    EXPECT_TRUE(led.hitTest(1, 1));
    EXPECT_TRUE(led.hitTest(10, 10));
    // Within the 12-point bounds the outermost points, 0 and 11, do not take clicks, while 1 to 10
    // do.
    EXPECT_FALSE(led.hitTest(0, 5));
    EXPECT_FALSE(led.hitTest(11, 5));
}

TEST_F(LedTest, ClicksWriteTheTargetAsOneUndoStepEachWithAWholeGesture)
{
    struct Case
    {
        bool toggles;
        float afterFirst, afterSecond;
    };
    // The variable starts at 0, which is neither target value, so the first click writes 4. A
    // toggling lamp then finds 4 and writes 1; the other kind writes 4 again.
    for (const Case& c : {Case{true, 4.0f, 1.0f}, Case{false, 4.0f, 4.0f}})
    {
        RecordingEngine engine;
        GestureCounter gestures;
        Led led("lamp-green", 10);
        float variable = 0.0f;
        led.SetUndoRedoManager(&engine);
        led.SetClickTarget({&variable, 4.0f, 1.0f, c.toggles});
        gestures.group.AddMember(&led);
        int handled = 0;
        led.SetClickHandler([&](const juce::MouseEvent&) { ++handled; });

        led.mouseDown(PressAt(led, 5, 5));
        EXPECT_EQ(variable, c.afterFirst);
        led.mouseDown(PressAt(led, 5, 5));
        EXPECT_EQ(variable, c.afterSecond);
        // The second click counts as a full step even when it writes the value already there, as
        // the non-toggling case does.
        EXPECT_EQ(engine.GetUndoItemList(), (std::vector<std::string>{"Button Push", "Button Push"}));
        EXPECT_EQ(gestures.begins, 2);
        EXPECT_EQ(gestures.changes, 2);
        EXPECT_EQ(gestures.ends, 2);
        EXPECT_EQ(handled, 2);
    }
}

TEST_F(LedTest, ClickWithoutTargetOnlyCallsTheHandlerAndRecordsNothing)
{
    RecordingEngine engine;
    Led led("lamp-green", 10);
    led.SetUndoRedoManager(&engine);
    juce::Point<float> where;
    led.SetClickHandler([&](const juce::MouseEvent& event) { where = event.position; });
    led.mouseDown(PressAt(led, 3, 4));
    EXPECT_EQ(where, juce::Point<float>(3, 4));
    EXPECT_FALSE(engine.HasUndoItems());
    // An empty function removes the handler, and the next press must cope with having none to
    // call.
    led.SetClickHandler({});
    led.mouseDown(PressAt(led, 3, 4)); // no handler: nothing happens
}

// A row of vector lamps (no bitmap) and bitmap lamps at rising levels, on a panel grey.
struct LampRow : juce::Component
{
    std::vector<std::unique_ptr<Led>> lamps;
    // The lamps are given pointers into this array, so it has to live as long as they do and must
    // not move.
    float levels[5] = {0.0f, 2.5f, 5.0f, 7.5f, 10.0f};

    LampRow()
    {
        const juce::Colour colours[] = {juce::Colour(0xffe43636), juce::Colour(0xff9be14c)};
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 5; ++i)
            {
                // The first two rows name a bitmap that does not exist and fall back to vector
                // drawing; the third uses the real one.
                auto lamp = std::make_unique<Led>(row < 2 ? "no-such-lamp" : "lamp-green", 10);
                lamp->SetColour(colours[row % 2]);
                lamp->SetLedValue(&levels[i]);
                lamp->setBounds(8 + i * 18, 8 + row * 18, 10, 10);
                // Has to follow setBounds, since it fits the lamp around the bounds it finds. The
                // bitmap lamps grow from 10 to 12 points here.
                lamp->AdjustBounds();
                addAndMakeVisible(*lamp);
                lamps.push_back(std::move(lamp));
            }
        setSize(98, 62);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff3a3d42)); }
};

TEST_F(LedTest, ScreenshotsAtOneAndTwoTimes)
{
    LampRow row;
    const juce::Image one = Shoot(row, "led_1x.png", 1.0f);
    const juce::Image two = Shoot(row, "led_2x.png", 2.0f);
    EXPECT_EQ(two.getWidth(), 2 * one.getWidth());
    // A fully lit vector lamp shows its colour at the centre; a dark one does not.
    EXPECT_GT(one.getPixelAt(8 + 4 * 18 + 5, 13).getRed(), 200);
    // Samples the centre of the first lamp, whose level is 0. The lit one above has a red part of
    // 0xe4, or 228, well over its limit of 200.
    EXPECT_LT(one.getPixelAt(8 + 5, 13).getRed(), 120);
}

} // namespace
