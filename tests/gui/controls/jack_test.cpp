#include "gui/controls/jack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace VoltariumGUI;

// Records what sockets ask of it; may be told to fail.
class FakeCableHandler : public ConnectionHandler
{
public:
    void StartPullingWire(IOControl& control, const juce::MouseEvent&) override
    {
        calls.push_back("pull " + control.GetPortName());
        if (fail)
            throw std::runtime_error("no such port");
    }
    void ShowCableMenu(IOControl& control, int, int) override { calls.push_back("menu " + control.GetPortName()); }

    std::vector<std::string> calls;
    bool fail = false;
};

struct JackPress : testing::Test
{
    JackPress()
    {
        jack.SetConnectionHandler(&handler);
        jack.setName("inPitch");
    }

    void Press(juce::ModifierKeys mods)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        jack.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {8.0f, 8.0f}, mods, 1.0f,
                                        0.0f, 0.0f, 0.0f, 0.0f, &jack, &jack, now, {8.0f, 8.0f}, now, 1, false));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    FakeCableHandler handler;
    Jack jack{16};
};

TEST_F(JackPress, LeftPullsACableAndRightOpensTheCableMenu)
{
    jack.LinkToInput("Pitch");
    Press(juce::ModifierKeys::leftButtonModifier);
    Press(juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"pull Pitch", "menu Pitch"}));
}

TEST_F(JackPress, AnUnlinkedJackReportsThePressAndIgnoresIt)
{
    testing::internal::CaptureStderr();
    Press(juce::ModifierKeys::leftButtonModifier);
    jack.LinkToOutput("");
    Press(juce::ModifierKeys::rightButtonModifier);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_NE(errors.find("Jack::mouseDown: jack 'inPitch' is linked to no input or output."), std::string::npos);
}

TEST_F(JackPress, NoErrorOfTheHandlerLeavesThePress)
{
    jack.LinkToOutput("Out", 2);
    handler.fail = true;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Press(juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Jack::mouseDown: no such port\n");
}

TEST(Jack, AnchorsCablesAtItsCentreWhereverItIs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Jack jack(16);
    EXPECT_EQ(jack.getBounds(), juce::Rectangle<int>(0, 0, 16, 16));
    jack.setTopLeftPosition(120, 240);
    EXPECT_EQ(jack.GetWireAnchor(), juce::Point<float>(8.0f, 8.0f));
    EXPECT_FALSE(jack.IsLinked());
    EXPECT_EQ(jack.GetConnectionHandler(), nullptr);
    EXPECT_EQ(jack.GetModule(), nullptr);
}

} // namespace
