/*
 * Sends presses straight to jacks, without a window, and checks what happens when a press can
 * neither start a cable nor open a menu. The fixture puts two jacks on one LFO module with a
 * handler that has no rack; the tests then link jacks well, badly or not at all. Problems are
 * expected as lines on stderr, not as exceptions or menus. The last test checks where a cable
 * attaches to a jack.
 */
#include "gui/controls/jack.h"

#include "support/module_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace VoltariumGUI;

// Jacks on two modules, registered with a handler that keeps tables only (no rack system).
struct JackPress : testing::Test
{
    JackPress()
    {
        for (Jack* jack : {&output, &input})
        {
            jack->Init(&handler);
            jack->SetModule(&lfo);
        }
        output.LinkToOutput("outSine");
        // Named but not linked, so that a test can choose the link, or press the jack without one.
        input.setName("inFreq");
    }

    static void Press(Jack& jack, juce::ModifierKeys mods)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        jack.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {8.0f, 8.0f}, mods, 1.0f,
                                        0.0f, 0.0f, 0.0f, 0.0f, &jack, &jack, now, {8.0f, 8.0f}, now, 1, false));
    }

    // Members are built in this order and destroyed in reverse: JUCE is up before the jacks exist,
    // and the handler outlives the jacks that were given its address.
    juce::ScopedJuceInitialiser_GUI gui;
    VoltariumTest::ModuleRig rig;
    Voltarium::Module& lfo = rig.Create("LFO");
    ConnectionHandler handler{nullptr};
    Jack output{16};
    Jack input{16};
};

// The menu itself opens a window, which the test display cannot show; the cable model's tests choose from it.
TEST_F(JackPress, RightOnAJackWithoutCableOpensNoMenu)
{
    input.LinkToInput("inFrequency");
    Press(input, juce::ModifierKeys::rightButtonModifier);
    Press(output, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(JackPress, AnUnlinkedJackReportsThePressAndIgnoresIt)
{
    testing::internal::CaptureStderr();
    Press(input, juce::ModifierKeys::leftButtonModifier);
    input.LinkToInput("");
    Press(input, juce::ModifierKeys::rightButtonModifier);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_NE(errors.find("Jack::mouseDown: jack 'inFreq' is linked to no input or output."), std::string::npos);
}

TEST_F(JackPress, ALinkNamingNoPortOfTheModuleReportsThePressAndIgnoresIt)
{
    struct Case
    {
        const char* name;
        bool output;
        int modulation;
    };
    // In turn: a misspelt input, a misspelt output, a modulation index past the last, an output
    // linked as an input and an input linked as an output.
    for (const Case c : {Case{"inFrequncy", false, 0}, Case{"outSin", true, 0}, Case{"inFrequency", false, 5},
                         Case{"outSine", false, 0}, Case{"inFrequency", true, 0}})
    {
        Jack jack(16);
        jack.Init(&handler);
        jack.SetModule(&lfo);
        if (c.output)
            jack.LinkToOutput(c.name);
        else
            jack.LinkToInput(c.name, c.modulation);
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(Press(jack, juce::ModifierKeys::leftButtonModifier));
        EXPECT_NO_THROW(Press(jack, juce::ModifierKeys::rightButtonModifier));
        const std::string line =
            std::string("Jack::mouseDown: jack '") + c.name + "' is linked to no input or output.\n";
        // The left and the right press report once each, hence the line twice.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line) << c.name;
        EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    }
    Jack amount(16);
    amount.Init(&handler);
    amount.SetModule(&lfo);
    // Index 4 is a port while 5 above is not, which fixes the upper end of the range.
    amount.LinkToInput("inFrequency", 4);
    EXPECT_TRUE(amount.IsLinkedToAPort());
}

TEST_F(JackPress, NoErrorOfTheHandlerLeavesThePress)
{
    // The link stays while the module goes, so StartPullingWire throws; mouseDown has to catch
    // that and print the message.
    output.SetModule(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Press(output, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Jack::mouseDown: ConnectionHandler::IOControl::StartPullingWire called before Init.\n");
}

TEST(Jack, AnchorsCablesAtItsCentreWhereverItIs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Jack jack(16);
    EXPECT_EQ(jack.getBounds(), juce::Rectangle<int>(0, 0, 16, 16));
    jack.setTopLeftPosition(120, 240);
    // The anchor is in the jack's own coordinates, 16 / 2 = 8 both ways, so moving the jack to
    // 120, 240 does not change it.
    EXPECT_EQ(jack.GetWireAnchor(), juce::Point<float>(8.0f, 8.0f));
    EXPECT_FALSE(jack.IsLinked());
    EXPECT_EQ(jack.GetConnectionHandler(), nullptr);
    EXPECT_EQ(jack.GetModule(), nullptr);
}

} // namespace
