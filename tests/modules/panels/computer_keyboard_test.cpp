// The computer keyboard playing the on-screen keyboard: which place plays which note whatever letter it types, held
// keys and their auto-repeat, letting go on the key's release and when the focus goes elsewhere, and the panel's
// keys held through it whatever the mouse does. Only the standalone program plays them; a plug-in's panel leaves
// keys alone.

#include "panel_fixture.h"

#include "core/standalone_flag.h"
#include "duredod4/modules/on_screen_small_keyboard.h"
#include "gui/buttons/momentary_button.h"
#include "modules/panels/computer_keyboard.h"
#include "modules/panels/on_screen_small_keyboard_gui.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using VoltariumGUI::ComputerKeyboard;
using VoltariumGUI::OnScreenKeyOfPlace;

TEST(ComputerKeyPlaces, TwoRowsPlayTwoOctavesFromCAndNoOtherPlacePlays)
{
    const std::vector<std::string> lower = {"AB01", "AC02", "AB02", "AC03", "AB03", "AB04",
                                            "AC05", "AB05", "AC06", "AB06", "AC07", "AB07"};
    const std::vector<std::string> upper = {"AD01", "AE02", "AD02", "AE03", "AD03", "AD04",
                                            "AE05", "AD05", "AE06", "AD06", "AE07", "AD07"};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(OnScreenKeyOfPlace(lower[static_cast<std::size_t>(i)]), i) << lower[static_cast<std::size_t>(i)];
        EXPECT_EQ(OnScreenKeyOfPlace(upper[static_cast<std::size_t>(i)]), 12 + i) << upper[static_cast<std::size_t>(i)];
    }
    // Beside and between the rows' keys, other rows, names cut short or too long, none.
    for (const char* other : {"AC01", "AC04", "AC08", "AB08", "AB10", "AD08", "AD12", "AE01", "AE04", "AE08", "TLDE",
                              "LSGT", "SPCE", "ab01", "AB0", "AB011", ""})
        EXPECT_EQ(OnScreenKeyOfPlace(other), -1) << other;
}

/** Key codes at places, as the X server's usual keyboard has them. */
const std::map<int, std::string> kPlaces = {{52, "AB01"}, {53, "AB02"}, {54, "AB03"}, {55, "AB04"}, {56, "AB05"},
                                            {39, "AC02"}, {38, "AC01"}, {24, "AD01"}, {25, "AD02"}, {26, "AD03"},
                                            {29, "AD06"}, {11, "AE02"}, {19, "AE10"}};

/** Keys as a window system would tell of them: each key code at a place, the event being handled, keys down. */
struct KeysStandIn
{
    std::map<int, std::string> places = kPlaces;
    int event = 0;
    std::set<int> down;
};

class StandInKeys final : public VoltariumGUI::ComputerKeys
{
public:
    explicit StandInKeys(const KeysStandIn& keys) : keys_(keys) {}
    int KeyOfEvent() const override { return keys_.event; }
    std::string PlaceOf(int key) const override
    {
        const auto found = keys_.places.find(key);
        return found != keys_.places.end() ? found->second : std::string();
    }
    bool IsDown(int key) const override { return keys_.down.count(key) != 0; }

private:
    const KeysStandIn& keys_;
};

class ComputerKeyboardTest : public testing::Test
{
protected:
    /** The key with that code pressed, typing `text` with those modifiers; whether the keyboard took it. */
    bool Press(int code, juce::juce_wchar text, juce::ModifierKeys mods = {})
    {
        keys.event = code;
        keys.down.insert(code);
        const bool taken = keyboard.keyPressed(juce::KeyPress(static_cast<int>(text), mods, text), nullptr);
        keys.event = 0;
        return taken;
    }
    void Release(int code)
    {
        keys.down.erase(code);
        keys.event = code;
        keyboard.keyStateChanged(false, nullptr);
        keys.event = 0;
    }
    std::string Played() const
    {
        std::string text;
        for (const std::string& event : events)
            text += (text.empty() ? "" : " ") + event;
        return text;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    KeysStandIn keys;
    std::vector<std::string> events;
    ComputerKeyboard keyboard{
        [this](int key, bool isDown) { events.push_back(std::to_string(key) + (isDown ? "+" : "-")); },
        std::make_unique<StandInKeys>(keys)};
};

TEST_F(ComputerKeyboardTest, AKeyPlaysByItsPlaceWhateverItTypes)
{
    // AB01 types z on a US layout, y on a German one, w on a French one and ; on Dvorak: the lower C each time.
    for (const juce::juce_wchar text : {'z', 'y', 'w', ';'})
    {
        EXPECT_TRUE(Press(52, text)) << static_cast<char>(text);
        Release(52);
    }
    EXPECT_EQ(Played(), "0+ 0- 0+ 0- 0+ 0- 0+ 0-");
    events.clear();
    // A z typed at the place of another key plays that key's note; one at a place outside the rows plays none.
    EXPECT_TRUE(Press(29, 'z')); // AD06, where German has Z
    Release(29);
    EXPECT_FALSE(Press(38, 'q')); // AC01, where French has Q
    EXPECT_FALSE(Press(19, '0'));
    // A press without a key of its own (text an input method composed) plays nothing, whatever it types.
    EXPECT_FALSE(Press(0, 'z'));
    EXPECT_EQ(Played(), "21+ 21-");
}

TEST_F(ComputerKeyboardTest, AKeyPlaysUntilItsReleaseAndItsAutoRepeatPlaysNothing)
{
    EXPECT_TRUE(Press(52, 'z'));
    EXPECT_TRUE(Press(26, 'e'));
    // The framework's auto-repeat of a held key: more presses, perhaps a state change with the key still down.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Press(52, 'z')) << "a repeat is still the keyboard's key, for no one else";
    keyboard.keyStateChanged(true, nullptr);
    EXPECT_EQ(Played(), "0+ 16+");
    EXPECT_EQ(keyboard.HeldKeys(), (std::vector<int>{0, 16}));
    Release(52);
    EXPECT_EQ(Played(), "0+ 16+ 0-");
    // The same key pressed with Shift is the same key.
    EXPECT_TRUE(Press(26, 'E', juce::ModifierKeys::shiftModifier));
    Release(26);
    EXPECT_EQ(Played(), "0+ 16+ 0- 16-");
    EXPECT_TRUE(keyboard.HeldKeys().empty());
}

TEST_F(ComputerKeyboardTest, KeysWithCtrlOrAltAndKeysOutsideTheRowsAreLeftToOthers)
{
    EXPECT_FALSE(Press(39, 's', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE(Press(52, 'Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE(Press(54, 'x', juce::ModifierKeys::altModifier));
    EXPECT_FALSE(Press(38, 'a'));
    EXPECT_FALSE(Press(9, static_cast<juce::juce_wchar>(juce::KeyPress::escapeKey))); // no place known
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

    Press(52, 'z');
    Press(24, 'q');
    keyboard.globalFocusChanged(&rack); // within the window: plays on
    EXPECT_EQ(Played(), "0+ 12+");
    keyboard.globalFocusChanged(&field);
    EXPECT_EQ(Played(), "0+ 12+ 0- 12-");

    Press(53, 'x');
    keyboard.globalFocusChanged(&elsewhere);
    Press(54, 'c');
    keyboard.globalFocusChanged(nullptr); // the window lost the focus: no component has it
    EXPECT_EQ(Played(), "0+ 12+ 0- 12- 2+ 2- 4+ 4-");

    // Listening to another window, or to none, lets go too.
    Press(55, 'v');
    keyboard.ListenTo(nullptr);
    EXPECT_EQ(events.back(), "5-");
    Press(56, 'b');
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

    // AB02 (X on a US keyboard) is the lower row's third key, its D.
    KeysStandIn computerKeys;
    keys->ReadKeysFrom(std::make_unique<StandInKeys>(computerKeys));
    computerKeys.event = 53;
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
    computerKeys.event = 25;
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
