/*
 * Exercises a push button that either holds a gate variable high or steps a variable through a
 * list of values. The button writes straight into a float that the test owns and passes to
 * SetTarget. Presses arrive as synthesized mouse events, and the tests move time on by calling
 * ControlTimerTick, which pins down the tick at which a gate falls or the light goes out. Undo
 * steps and gestures are counted by helpers attached before the first press. Bitmaps written once
 * for the whole suite serve the image, fitting and screenshot tests.
 */
#include "gui/buttons/momentary_button.h"
#include "../indicators/indicator_fixture.h"

#include <array>

namespace
{

using namespace VoltariumGUI;
using namespace kx4::testing;

struct MomentaryButtonTest : testing::Test
{
    // Runs once, before the first test and before any fixture's `gui` member exists. The names
    // matter: "lonely" has no down bitmap, "uneven" has two of different sizes, and "absent", used
    // below, is not written at all.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDataFolder>();
        WriteLampImage(*folder, "pad-up", 28, juce::Colour(0xff606870));
        WriteLampImage(*folder, "pad-down", 28, juce::Colour(0xfff0c040));
        WriteLampImage(*folder, "lonely-up", 28, juce::Colour(0xff606870));
        WriteLampImage(*folder, "uneven-up", 28, juce::Colour(0xff606870));
        WriteLampImage(*folder, "uneven-down", 30, juce::Colour(0xff606870));
        ImageFactory::SetBitmapPath(folder->Path());
    }
    // Releases the folder when the suite ends instead of leaving it to the destruction of static
    // objects.
    static void TearDownTestSuite() { folder.reset(); }

    juce::ScopedJuceInitialiser_GUI gui;
    static std::unique_ptr<TempDataFolder> folder;
};
std::unique_ptr<TempDataFolder> MomentaryButtonTest::folder;

// A visible button whose whole area takes clicks.
struct FittedButton : MomentaryButton
{
    // JUCE components start out hidden, so the button is made visible here.
    FittedButton()
    {
        setVisible(true);
        AdjustBounds();
    }
};

// Counts four ticks in all: one while held and three after the release. The gate falls at the
// second tick after the release, the third overall, while the light counts from the press and goes
// out at the fourth.
TEST_F(MomentaryButtonTest, GateRisesAtThePressAndFallsAtTheSecondTickAfterTheRelease)
{
    FittedButton button;
    float gate = 0.0f;
    button.SetTarget(&gate);
    button.mouseDown(PressAt(button, 5, 5));
    EXPECT_EQ(gate, 10.0f);
    button.ControlTimerTick();
    EXPECT_EQ(gate, 10.0f); // held
    button.mouseUp(PressAt(button, 5, 5));
    EXPECT_EQ(gate, 10.0f);
    button.ControlTimerTick();
    EXPECT_EQ(gate, 10.0f);
    EXPECT_TRUE(button.IsLit());
    button.ControlTimerTick();
    EXPECT_EQ(gate, 0.0f);
    // Lit for four ticks after the press, then dark.
    EXPECT_TRUE(button.IsLit());
    button.ControlTimerTick();
    EXPECT_FALSE(button.IsLit());
}

// The second press comes before any tick and must cancel the pending fall. Otherwise the gate
// would drop at the second of the five ticks, although the button is held. The fall then counts
// afresh from the last release.
TEST_F(MomentaryButtonTest, PressingAgainBeforeTheFallKeepsTheGateHigh)
{
    FittedButton button;
    float gate = 0.0f;
    button.SetTarget(&gate);
    button.mouseDown(PressAt(button, 5, 5));
    button.mouseUp(PressAt(button, 5, 5));
    button.mouseDown(PressAt(button, 5, 5));
    for (int tick = 0; tick < 5; ++tick)
        button.ControlTimerTick();
    EXPECT_EQ(gate, 10.0f);
    button.mouseUp(PressAt(button, 5, 5));
    button.ControlTimerTick();
    button.ControlTimerTick();
    EXPECT_EQ(gate, 0.0f);
}

TEST_F(MomentaryButtonTest, CyclePressesStepThroughTheListAsOneUndoStepEach)
{
    // A press looks up the current value and moves on to the next entry, wrapping at the end: from
    // 1 in {0, 1, 2} come 2, 0, 1. A value that isn't listed, such as 5, goes to the first entry.
    // With duplicates the first match counts, so {3, 1, 3} alternates between 1 and 3.
    struct Case
    {
        std::vector<float> values;
        float start;
        std::vector<float> after; // after each press
    };
    const Case cases[] = {
        {{0, 1, 2}, 1, {2, 0, 1}}, {{0, 1, 2}, 5, {0, 1}}, {{3, 1, 3}, 3, {1, 3, 1}}, {{7}, 0, {7, 7}}};
    for (const Case& c : cases)
    {
        RecordingEngine engine;
        GestureCounter gestures;
        FittedButton button;
        float variable = c.start;
        button.SetTarget(&variable, c.values);
        button.SetUndoRedoManager(&engine);
        gestures.group.AddMember(&button);
        for (float expected : c.after)
        {
            button.mouseDown(PressAt(button, 5, 5));
            button.mouseUp(PressAt(button, 5, 5));
            EXPECT_EQ(variable, expected) << "from " << c.start;
        }
        // One undo step per press, even when the value stays the same: {7} pressed twice gives
        // two.
        EXPECT_EQ(engine.GetUndoItemList(), std::vector<std::string>(c.after.size(), "Button Push"));
        EXPECT_EQ(gestures.begins, static_cast<int>(c.after.size()));
        EXPECT_EQ(gestures.ends, static_cast<int>(c.after.size()));
    }
}

// A null target is allowed: reading yields 0, and an applied value is dropped, so the next read is
// 0 again.
TEST_F(MomentaryButtonTest, WithoutTargetItFlashesButChangesNothing)
{
    FittedButton button;
    EXPECT_EQ(button.MMPCGetValue(), 0.0);
    button.mouseDown(PressAt(button, 5, 5));
    button.mouseUp(PressAt(button, 5, 5));
    EXPECT_TRUE(button.IsLit());
    button.MMPCApplyValue(3.0);
    EXPECT_EQ(button.MMPCGetValue(), 0.0);
}

TEST_F(MomentaryButtonTest, LinkedValueIsAppliedWithAFlash)
{
    MomentaryButton button;
    float gate = 0.0f;
    button.SetTarget(&gate);
    GestureCounter gestures;
    gestures.group.AddMember(&button);
    button.MMPCApplyValue(10.0);
    EXPECT_EQ(gate, 10.0f);
    EXPECT_EQ(button.MMPCGetValue(), 10.0);
    EXPECT_EQ(gestures.changes, 1);
    // Notifications depend on a change of value, so linked controls that echo the same value back
    // cause no further ones.
    button.MMPCApplyValue(10.0); // unchanged: no notification
    EXPECT_EQ(gestures.changes, 1);
}

TEST_F(MomentaryButtonTest, SetImageNeedsBothBitmapsOfOneSize)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"pad", ""},
        {"lonely", "MomentaryButton::SetImage: failed to load lonely-down\n"},
        {"absent", "MomentaryButton::SetImage: failed to load absent-up\n"},
        {"uneven", "MomentaryButton::SetImage: uneven-up and uneven-down don't have the same size.\n"},
    };
    for (const Case& c : cases)
    {
        MomentaryButton button;
        // The capture covers SetImage alone and is closed before the checks, so their own output
        // can't get into it.
        testing::internal::CaptureStderr();
        button.SetImage(c.name, 2, 3, 0, 16);
        const std::string printed = testing::internal::GetCapturedStderr();
        // An empty message is found in any text, so for "pad" this check can't fail; the
        // comparison of `reported` below is what demands silence there.
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        const bool reported = printed.find("MomentaryButton::") != std::string::npos;
        EXPECT_EQ(reported, !std::string(c.message).empty());
        // First and last occurrence coincide when there is at most one report: for "absent" the
        // missing up bitmap is named and the down one isn't mentioned as well.
        EXPECT_EQ(printed.find("MomentaryButton::"), printed.rfind("MomentaryButton::")) << "one failure only";
        EXPECT_EQ(button.HasImages(), std::string(c.message).empty()) << c.name;
        // The bounds are the same whether or not loading succeeded. A width of 0 becomes 20, while
        // the height of 16 is kept as given.
        EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(0, 0, 20, 16));
    }
}

TEST_F(MomentaryButtonTest, FittingPlacesTheBitmapAtItsOffset)
{
    MomentaryButton button;
    button.SetImage("pad", 2, 3, 10, 10);
    button.setTopLeftPosition(50, 60);
    button.AdjustBounds();
    // The position moves back by the offset, 50 - 2 and 60 - 3, and the size is half of the
    // 28-pixel bitmap.
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(48, 57, 14, 14));
    // Clicks count from the offset onwards, so the clickable area still starts at 50, 60 in the
    // parent, where the button was placed.
    EXPECT_TRUE(button.hitTest(2, 3));
    EXPECT_FALSE(button.hitTest(1, 3));
}

// Five gate keys side by side, as on a small keyboard.
struct Keyboard : juce::Component
{
    std::array<FittedButton, 5> keys;
    // The keys keep pointers to these elements, so the array must stay in place as long as they
    // are used.
    std::array<float, 5> gates{};

    Keyboard()
    {
        ButtonSet set;
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            keys[i].SetTarget(&gates[i]);
            keys[i].setBounds(static_cast<int>(i) * 20, 0, 20, 20);
            // Repeated after setBounds, because the call in the FittedButton constructor came
            // before the key had its final bounds.
            keys[i].AdjustBounds();
            addAndMakeVisible(keys[i]);
            set.insert(&keys[i]);
        }
        // The set is handed over through the first key, which is also the one the drag below
        // starts from.
        keys[0].AssignButtonGroup(set);
        setSize(100, 20);
    }
};

TEST_F(MomentaryButtonTest, DragGlidesAcrossTheSetPressingEachKeyInTurn)
{
    Keyboard keyboard;
    FittedButton& first = keyboard.keys[0];
    first.mouseDown(PressAt(first, 10, 10));
    EXPECT_EQ(keyboard.gates[0], 10.0f);
    for (int key = 1; key < 5; ++key)
    {
        // Drags go to the component that was pressed, so all positions are relative to the first
        // key, even far outside it: key 3 gives x = 70, the middle of the span from 60 to 80.
        first.mouseDrag(PressAt(first, 20.0f * static_cast<float>(key) + 10.0f, 10));
        EXPECT_EQ(keyboard.keys[key].getState(), juce::Button::buttonDown) << key;
        EXPECT_EQ(keyboard.gates[key], 10.0f) << key;
        EXPECT_EQ(keyboard.keys[key - 1].getState(), juce::Button::buttonNormal) << key;
        // The key left behind behaves as if released: its gate needs two ticks to fall.
        keyboard.keys[key - 1].ControlTimerTick();
        keyboard.keys[key - 1].ControlTimerTick();
        EXPECT_EQ(keyboard.gates[key - 1], 0.0f) << key;
    }
    first.mouseDrag(PressAt(first, 90, 12)); // still on the last key: nothing changes
    EXPECT_EQ(keyboard.keys[4].getState(), juce::Button::buttonDown);
    // The release also arrives at the first key, yet it is the key under the mouse that has to
    // come up.
    first.mouseUp(PressAt(first, 90, 12));
    EXPECT_EQ(keyboard.keys[4].getState(), juce::Button::buttonNormal);
}

// Vector buttons up, lit and in other colours, and a bitmap pair up and down.
struct ButtonRow : juce::Component
{
    std::array<MomentaryButton, 5> buttons;
    // 10 makes a button look lit without a press, so the row shows both states with no mouse
    // events or ticks.
    float gates[5] = {0.0f, 10.0f, 0.0f, 10.0f, 10.0f};

    ButtonRow()
    {
        const juce::Colour colours[] = {juce::Colour(0xffa03010), juce::Colour(0xffa03010), juce::Colour(0xff2a6fb0),
                                        juce::Colour(0xff2a6fb0), juce::Colour(0xffa03010)};
        for (std::size_t i = 0; i < buttons.size(); ++i)
        {
            buttons[i].SetColour(colours[i]);
            buttons[i].SetTarget(&gates[i]);
            buttons[i].setBounds(6 + static_cast<int>(i) * 26, 6, 20, 20);
            if (i == 4)
                buttons[i].SetImage("pad", 2, 2, 0, 0);
            addAndMakeVisible(buttons[i]);
        }
        setSize(6 + 5 * 26, 32);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xffc8ccd0)); }
};

TEST_F(MomentaryButtonTest, ScreenshotsAtOneAndTwoTimes)
{
    ButtonRow row;
    const juce::Image one = Shoot(row, "momentary_button_1x.png", 1.0f);
    Shoot(row, "momentary_button_2x.png", 2.0f);
    // The lit bitmap button shows its down bitmap.
    EXPECT_EQ(one.getPixelAt(6 + 4 * 26 + 7, 6 + 7), juce::Colour(0xfff0c040));
}

} // namespace
