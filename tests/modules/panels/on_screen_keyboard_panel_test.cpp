// The on-screen keyboard's panel: the keys sit on a strip that stays centred in the scripts' component showing
// the panel, a press dragged along the keys plays each in turn, and an octave LED click sets the octave without
// an undo step.

#include "panel_fixture.h"

#include "duredod4/modules/on_screen_small_keyboard.h"
#include "gui/indicators/led.h"
#include "gui/sketch/sketch_momentary_button.h"
#include "modules/panels/on_screen_small_keyboard_gui.h"

namespace
{

class OnScreenKeyboardPanel : public PanelTest::PanelFixture
{
protected:
    void SetUp() override
    {
        module = MakeModule("OnScreenSmallKeyboard");
        ASSERT_NE(module, nullptr);
        testing::internal::CaptureStderr();
        panel.reset(dynamic_cast<VoltariumGUI::OnScreenSmallKeyboardGUI*>(
            Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("OnScreenSmallKeyboard", &services, module)));
        messages = testing::internal::GetCapturedStderr();
        ASSERT_NE(panel, nullptr);
    }

    nd4::OnScreenSmallKeyboard& Dsp()
    {
        return dynamic_cast<Voltarium::ModuleWrapper<nd4::OnScreenSmallKeyboard>&>(*module).GetDSP();
    }

    Voltarium::Module* module = nullptr;
    std::unique_ptr<VoltariumGUI::OnScreenSmallKeyboardGUI> panel;
    std::string messages;
};

TEST_F(OnScreenKeyboardPanel, BuildsSilentlyWithTheKeysOnACentredStripAndNoMoveStrip)
{
    EXPECT_EQ(messages, "");
    EXPECT_EQ(panel->getWidth(), 222);
    EXPECT_EQ(panel->getHeight(), 138);
    EXPECT_EQ(panel->GetHandleHeight(), 0);
    EXPECT_EQ(panel->GetHelpAddress(), "");
    juce::Component* notes = panel->GetNotesStrip();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->getParentComponent(), panel.get());
    EXPECT_EQ(notes->getBounds().getCentre(), panel->getLocalBounds().getCentre());
    int keys = 0;
    for (juce::Component* child : notes->getChildren())
        keys += dynamic_cast<VoltariumGUI::SketchMomentaryButton*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(keys, 24);
}

TEST_F(OnScreenKeyboardPanel, TheStripCentresInTheScriptedComponentThatShowsThePanelAndStaysOnThePanel)
{
    juce::Component* notes = panel->GetNotesStrip();
    ASSERT_NE(notes, nullptr);
    const int y = notes->getY();

    // editor (scripted, 600 wide) > holder at x 50 > panel at x 139, whose centre is the editor's: the strip's
    // centre lands on the editor's.
    juce::Component editor, holder;
    editor.setBounds(0, 0, 600, 300);
    editor.getProperties().set(VoltariumGUI::OnScreenSmallKeyboardGUI::kScriptedComponentProperty, true);
    holder.setBounds(50, 10, 400, 200);
    editor.addChildComponent(holder);
    panel->setTopLeftPosition(139, 0);
    holder.addChildComponent(*panel); // the strip's parent chain changes: the panel relays it
    const juce::Rectangle<int> inEditor = editor.getLocalArea(notes, notes->getLocalBounds());
    EXPECT_EQ(inEditor.getCentreX(), 300);
    EXPECT_EQ(notes->getY(), y);

    // Resizing the panel keeps it there.
    panel->setSize(240, 138);
    EXPECT_EQ(editor.getLocalArea(notes, notes->getLocalBounds()).getCentreX(), 300);

    // A panel far from the editor's centre keeps its keys on itself, where they can be seen and played: the strip
    // goes as far towards the centre as the panel allows.
    panel->setTopLeftPosition(0, 0);
    panel->setSize(222, 138);
    holder.removeChildComponent(panel.get());
    holder.addChildComponent(*panel);
    EXPECT_TRUE(panel->getLocalBounds().contains(notes->getBounds())) << notes->getBounds().toString();
    EXPECT_EQ(notes->getRight(), panel->getWidth());

    // Without the property the strip centres in the panel again.
    editor.getProperties().remove(VoltariumGUI::OnScreenSmallKeyboardGUI::kScriptedComponentProperty);
    panel->setSize(230, 138);
    panel->setSize(222, 138);
    EXPECT_EQ(notes->getBounds().getCentreX(), 111);
    holder.removeChildComponent(panel.get());
}

TEST_F(OnScreenKeyboardPanel, OctaveLedClicksSetTheOctaveWithoutAnUndoStep)
{
    for (int n = 1; n <= 7; ++n)
    {
        SCOPED_TRACE(n);
        auto* led = dynamic_cast<VoltariumGUI::Led*>(panel->Get("outOctaveLed" + std::to_string(n)));
        ASSERT_NE(led, nullptr);
        EXPECT_EQ(led->GetUndoRedoManager(), nullptr);
        const juce::Point<float> centre = led->getLocalBounds().getCentre().toFloat();
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, led, led, juce::Time::getCurrentTime(), centre,
                                     juce::Time::getCurrentTime(), 1, false);
        led->mouseDown(click);
        EXPECT_EQ(Dsp().GetOctave(), n - 4);
    }
    EXPECT_FALSE(services.undo.HasUndoItems());
}

TEST_F(OnScreenKeyboardPanel, MissingPartsAreReportedAndThePanelStillBuilds)
{
    testing::internal::CaptureStderr();
    VoltariumGUI::OnScreenSmallKeyboardGUI::PrepareOctaveClickHandler(Dsp(), nullptr, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OnScreenSmallKeyboardGUI::PrepareOctaveClickHandler: could not find led for octave 2\n");

    // A module of another type: the keys still come, the octave LEDs stay plain lamps.
    Voltarium::Module* other = MakeModule("Voltage4");
    ASSERT_NE(other, nullptr);
    testing::internal::CaptureStderr();
    auto wrong = std::make_unique<VoltariumGUI::OnScreenSmallKeyboardGUI>(&services, other);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("OnScreenSmallKeyboardGUI: failed to cast module.\n"), std::string::npos);
    EXPECT_NE(wrong->GetNotesStrip(), nullptr);
}

} // namespace
