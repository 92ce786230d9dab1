// A modal window closed by its script under a press shows a still image of its content until the button is up: on
// a scaled desktop that image is as sharp as the content was, not a blurred enlargement.

#include "dialogs_fixture.h"
#include "modal_window_script.h"
#include "support/image_differences.h"

#include <cmath>
#include <string>

namespace dialogs_test
{
namespace
{

// The shared window, closed with 5 by its script as soon as the button goes down on it.
const std::string kClosedOnAPress = std::string(kWindowScript) + R"lua(
  window = platformGUI.createModalWindow('Settings', ended, 200, 120)
  function callbacks.onMouseDown()
    if platformGUI.getComponentRef() == window then platformGUI.closeModalWindow(window, 5) end
  end
)lua";

using kx4::testing::DifferingPixels;

class ModalWindowOnAScaledDesktop : public DialogsFixture, public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        juce::Desktop::getInstance().setGlobalScaleFactor(GetParam());
        Pump(200);
    }
    void TearDown() override
    {
        DialogsFixture::TearDown();
        juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
    }

    /** Where the component is on the screen, in the server's pixels. */
    static juce::Rectangle<int> OnScreen(juce::Component& component)
    {
        return (component.getScreenBounds().toFloat() * GetParam()).getSmallestIntegerContainer();
    }
};

TEST_P(ModalWindowOnAScaledDesktop, ClosedUnderAPressItShowsItsContentAsSharpAsItWas)
{
    const float scale = GetParam();
    ASSERT_EQ(Run(kClosedOnAPress), "");
    auto* modal = ShowingModal<orx::LuaDialogWindow>();
    ASSERT_NE(modal, nullptr);
    juce::Component* content = modal->getContentComponent();
    ASSERT_NE(content, nullptr);
    const juce::Rectangle<int> area = OnScreen(*content);
    // What the server shows of the content once it has painted.
    juce::Image before;
    for (int i = 0; i < 50 && DifferingPixels(before = hand.Capture(area), content->createComponentSnapshot(
                                                  content->getLocalBounds(), true, scale)) > 0;
         ++i)
        Pump(30);

    hand.MoveTo(area.getCentre());
    Pump(100);
    hand.Button(true);
    for (int i = 0; i < 60 && Eval("calledWith()").empty(); ++i)
        Pump(30);
    ASSERT_EQ(Eval("calledWith()"), "5");
    auto* still = dynamic_cast<juce::ImageComponent*>(modal->getContentComponent());
    ASSERT_NE(still, nullptr) << "the window went before the button was up";
    EXPECT_EQ(still->getImage().getWidth(), juce::roundToInt(200 * scale));
    EXPECT_EQ(still->getImage().getHeight(), juce::roundToInt(120 * scale));
    Pump(200);
    const juce::Image held = hand.Capture(area);
    const std::string name = "modal-window-held-" + std::to_string(juce::roundToInt(scale * 100)) + ".png";
    kx4::testing::SaveScreenshot(before, juce::String("dialogs/") + "modal-window-before-" +
                                             std::to_string(juce::roundToInt(scale * 100)) + ".png");
    kx4::testing::SaveScreenshot(held, juce::String("dialogs/") + name);
    EXPECT_LT(DifferingPixels(before, held), 10) << "the still image is not what the content showed; see " << name;

    hand.Button(false);
    for (int i = 0; i < 60 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
        Pump(30);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the window stayed after the release";
}

INSTANTIATE_TEST_SUITE_P(Scales, ModalWindowOnAScaledDesktop, ::testing::Values(1.0f, 1.25f, 2.0f),
                         [](const auto& info) { return "At" + std::to_string(juce::roundToInt(info.param * 100)); });

} // namespace
} // namespace dialogs_test
