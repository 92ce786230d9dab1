#pragma once

#include "modules/panels/computer_keys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace VoltariumGUI
{

/** The on-screen keyboard key (0..23) that the computer key at that place plays, -1 for a place that plays none.
    Places are named as the X keyboard extension names them (computer_keys.h), so a key plays by where it sits,
    whatever letter the layout gives it: the bottom letter row AB01..AB07 with the black keys above it (AC02 AC03
    AC05 AC06 AC07) plays the keyboard's lower octave from its C, the top letter row AD01..AD07 with the digit row's
    AE02 AE03 AE05 AE06 AE07 the octave above. On a US layout these are Z S X D C V G B H N J M and
    Q 2 W 3 E R 5 T 6 Y 7 U; on a German one the first is Y, on a French one W. */
int OnScreenKeyOfPlace(std::string_view place) noexcept;

/** Plays a keyboard from the computer keyboard of one window: the keys of the two rows that reach the window's
    top-level component unused (a text field with the focus keeps its own) press keys by their place, their
    release lets them go.

    - A key already held plays nothing more: the auto-repeat of a held key is not a new note.
    - A key with Ctrl or Alt is left to others, as is any key outside the rows, and a press without a key of its
      own (the text an input method composed).
    - Every held key is let go when the focus leaves the window or goes to a text field, when the window stops
      listening, and when this object goes, so that no note stays on after its key went up elsewhere; while keys
      are held, a check a few times a second lets go those the window can no longer hear the release of.

    Message thread only. */
class ComputerKeyboard final : public juce::KeyListener, public juce::FocusChangeListener, private juce::Timer
{
public:
    /** Presses (true) or lets go (false) on-screen key `key`. */
    using Play = std::function<void(int key, bool down)>;

    /** Reads the keys from `keys`, the desktop's keyboard (DesktopComputerKeys) when null. */
    explicit ComputerKeyboard(Play play, std::unique_ptr<ComputerKeys> keys = nullptr);
    ~ComputerKeyboard() override;

    ComputerKeyboard(const ComputerKeyboard&) = delete;
    ComputerKeyboard& operator=(const ComputerKeyboard&) = delete;

    /** Reads the keys from `keys` from now on (a stand-in, in tests); keys held are let go first. */
    void ReadKeysFrom(std::unique_ptr<ComputerKeys> keys);

    /** Listens to the keys of the window of `topLevel` from now on, null to none; keys held are let go first when
        the window changes. */
    void ListenTo(juce::Component* topLevel);
    juce::Component* GetWindow() const noexcept { return window_.getComponent(); }

    /** Lets go every key held. */
    void ReleaseAll();
    /** The on-screen keys held now, in the order they were pressed. */
    std::vector<int> HeldKeys() const;

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;
    void globalFocusChanged(juce::Component* focused) override;

private:
    struct Held
    {
        int computerKey;
        int key;
    };

    void timerCallback() override;
    /** Whether the window still gets the keyboard's events: its native window has the focus, or (on a desktop
        whose focus follows the pointer) the pointer is over it. */
    bool WindowHearsKeys() const;
    void ReleaseKeysThatAreUp();

    Play play_;
    std::unique_ptr<ComputerKeys> keys_;
    juce::Component::SafePointer<juce::Component> window_;
    std::vector<Held> held_;
};

} // namespace VoltariumGUI
