// The computer keyboard playing the on-screen keyboard: which key plays which note, held keys and their auto-repeat,
// letting go on the key's release and when the focus goes elsewhere, and the panel's keys held through it whatever
// the mouse does. Only the standalone program plays them; a plug-in's panel leaves keys alone.

#include "panel_fixture.h"

#include "core/standalone_flag.h"
#include "duredod4/modules/on_screen_small_keyboard.h"
#include "gui/buttons/momentary_button.h"
#include "modules/panels/computer_keyboard.h"
#include "modules/panels/on_screen_small_keyboard_gui.h"

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace
{

using VoltariumGUI::ComputerKeyboard;
using VoltariumGUI::OnScreenKeyOfComputerKey;

TEST(ComputerKeys, TwoRowsPlayTwoOctavesFromCAndNoOtherKeyPlays)
{
    const std::string lower = "zsxdcvgbhnjm", upper = "q2w3er5t6y7u";
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(OnScreenKeyOfComputerKey(lower[static_cast<std::size_t>(i)]), i)
            << lower[static_cast<std::size_t>(i)];
        EXPECT_EQ(OnScreenKeyOfComputerKey(upper[static_cast<std::size_t>(i)]), 12 + i)
            << upper[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(OnScreenKeyOfComputerKey('Z'), 0); // Shift or Caps Lock
    EXPECT_EQ(OnScreenKeyOfComputerKey('U'), 23);
    for (const int other : std::initializer_list<int>{'a',
                                                      'f',
                                                      'k',
                                                      'l',
                                                      'i',
                                                      'o',
                                                      'p',
                                                      '1',
                                                      '4',
                                                      '8',
                                                      '9',
                                                      '0',
                                                      ' ',
                                                      ',',
                                                      '@',
                                                      '"',
                                                      0,
                                                      -1,
                                                      0xe9,
                                                      juce::KeyPress::F1Key,
                                                      juce::KeyPress::leftKey,
                                                      juce::KeyPress::returnKey})
        EXPECT_EQ(OnScreenKeyOfComputerKey(other), -1) << other;
}

class ComputerKeyboardTest : public testing::Test
{
protected:
    bool Press(int keyCode, juce::ModifierKeys mods = {})
    {
        down.insert(keyCode >= 'A' && keyCode <= 'Z' ? keyCode - 'A' + 'a' : keyCode);
        return keyboard.keyPressed(juce::KeyPress(keyCode, mods, static_cast<juce::juce_wchar>(keyCode)), nullptr);
    }
    void Release(int keyCode)
    {
        down.erase(keyCode);
        keyboard.keyStateChanged(false, nullptr);
    }
    std::string Played() const
    {
        std::string text;
        for (const std::string& event : events)
            text += (text.empty() ? "" : " ") + event;
        return text;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::set<int> down;
    std::vector<std::string> events;
    ComputerKeyboard keyboard{
        [this](int key, bool isDown) { events.push_back(std::to_string(key) + (isDown ? "+" : "-")); },
        [this](int keyCode) { return down.count(keyCode) != 0; }};
};

TEST_F(ComputerKeyboardTest, AKeyPlaysUntilItsReleaseAndItsAutoRepeatPlaysNothing)
{
    EXPECT_TRUE(Press('z'));
    EXPECT_TRUE(Press('e'));
    // The framework's auto-repeat of a held key: more presses, perhaps a state change with the key still down.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Press('z')) << "a repeat is still the keyboard's key, for no one else";
    keyboard.keyStateChanged(true, nullptr);
    EXPECT_EQ(Played(), "0+ 16+");
    EXPECT_EQ(keyboard.HeldKeys(), (std::vector<int>{0, 16}));
    Release('z');
    EXPECT_EQ(Played(), "0+ 16+ 0-");
    // The same key pressed with Shift is the same key.
    EXPECT_TRUE(Press('E'));
    Release('e');
    EXPECT_EQ(Played(), "0+ 16+ 0- 16-");
    EXPECT_TRUE(keyboard.HeldKeys().empty());
}

TEST_F(ComputerKeyboardTest, KeysWithCtrlOrAltAndKeysOutsideTheRowsAreLeftToOthers)
{
    EXPECT_FALSE(Press('s', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE(Press('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE(Press('x', juce::ModifierKeys::altModifier));
    EXPECT_FALSE(Press('a'));
    EXPECT_FALSE(Press(juce::KeyPress::escapeKey));
    EXPECT_EQ(Played(), "");
}

TEST_F(ComputerKeyboardTest, EveryHeldKeyIsLetGoWhenTheFocusLeavesTheWindowOrGoesToATextField)
{
    juce::Component window, rack;
    juce::TextEditor field;
    window.addAndMakeVisible(rack);
    window.addAndMakeVisible(field);
    juce::Component elsewhere;
    keyboard.ListenTo(&window);

    Press('z');
    Press('q');
    keyboard.globalFocusChanged(&rack); // within the window: plays on
    EXPECT_EQ(Played(), "0+ 12+");
    keyboard.globalFocusChanged(&field);
    EXPECT_EQ(Played(), "0+ 12+ 0- 12-");

    Press('x');
    keyboard.globalFocusChanged(&elsewhere);
    Press('c');
    keyboard.globalFocusChanged(nullptr); // the window lost the focus: no component has it
    EXPECT_EQ(Played(), "0+ 12+ 0- 12- 2+ 2- 4+ 4-");

    // Listening to another window, or to none, lets go too.
    Press('v');
    keyboard.ListenTo(nullptr);
    EXPECT_EQ(events.back(), "5-");
    Press('b');
    keyboard.ReleaseAll();
    EXPECT_EQ(events.back(), "7-");
    EXPECT_TRUE(keyboard.HeldKeys().empty());
}

// The panel in the standalone program: shown inside a scripted component, its window's keys play it.
class ComputerKeysOnThePanel : public PanelTest::PanelFixture
{
protected:
    void SetUp() override { Voltarium::SetStandaloneFlag(true); }
    void TearDown() override { Voltarium::SetStandaloneFlag(false); }

    std::unique_ptr<VoltariumGUI::OnScreenSmallKeyboardGUI> MakeKeyboardPanel()
    {
        return std::unique_ptr<VoltariumGUI::OnScreenSmallKeyboardGUI>(
            dynamic_cast<VoltariumGUI::OnScreenSmallKeyboardGUI*>(MakePanel("OnScreenSmallKeyboard").release()));
    }

    static float Gate(VoltariumGUI::MomentaryButton& key) { return *key.GetAutomatedValue(); }
};

TEST_F(ComputerKeysOnThePanel, AHeldKeyKeepsItsGateAndLightWhateverTheMouseDoesAndFallsAfterItsRelease)
{
    auto panel = MakeKeyboardPanel();
    ASSERT_NE(panel, nullptr);
    ComputerKeyboard* keys = panel->GetComputerKeyboard();
    ASSERT_NE(keys, nullptr);
    for (int i = 0; i < 24; ++i)
        ASSERT_NE(panel->GetKey(i), nullptr) << i;

    // Not in an editor yet: it listens to no window.
    juce::Component window, editor;
    window.addAndMakeVisible(editor);
    EXPECT_EQ(keys->GetWindow(), nullptr);
    editor.getProperties().set(VoltariumGUI::OnScreenSmallKeyboardGUI::kScriptedComponentProperty, true);
    editor.addAndMakeVisible(*panel);
    EXPECT_EQ(keys->GetWindow(), &window);

    // X is the lower row's third key, its D.
    VoltariumGUI::MomentaryButton& d = *panel->GetKey(2);
    ASSERT_TRUE(keys->keyPressed(juce::KeyPress('x', {}, 'x'), nullptr));
    EXPECT_TRUE(d.IsHeld());
    EXPECT_TRUE(d.IsLit());
    EXPECT_EQ(Gate(d), 10.0f);
    // The mouse passing over, pressing and releasing the key lets none of it fall.
    for (auto state :
         {juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonOver, juce::Button::buttonNormal})
    {
        d.setState(state);
        d.ControlTimerTick();
        d.ControlTimerTick();
        d.ControlTimerTick();
        EXPECT_EQ(Gate(d), 10.0f) << state;
    }

    // Let go: the gate falls as after a mouse release, at the second tick, and the key goes dark.
    panel->GetComputerKeyboard()->ReleaseAll();
    EXPECT_FALSE(d.IsHeld());
    d.ControlTimerTick();
    EXPECT_EQ(Gate(d), 10.0f);
    d.ControlTimerTick();
    EXPECT_EQ(Gate(d), 0.0f);
    for (int tick = 0; tick < 4; ++tick)
        d.ControlTimerTick();
    EXPECT_FALSE(d.IsLit());

    // Hidden, the panel plays nothing and holds nothing.
    ASSERT_TRUE(keys->keyPressed(juce::KeyPress('w', {}, 'w'), nullptr));
    EXPECT_TRUE(panel->GetKey(14)->IsHeld());
    panel->setVisible(false);
    EXPECT_EQ(keys->GetWindow(), nullptr);
    EXPECT_FALSE(panel->GetKey(14)->IsHeld());
    editor.removeChildComponent(panel.get());
}

TEST_F(ComputerKeysOnThePanel, APlugInsPanelLeavesTheKeysToItsHost)
{
    Voltarium::SetStandaloneFlag(false);
    auto panel = MakeKeyboardPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComputerKeyboard(), nullptr);
}

} // namespace
