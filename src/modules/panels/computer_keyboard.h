#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace VoltariumGUI
{

/** The on-screen keyboard key (0..23) that a computer key plays, -1 for a key that plays none. The row
    Z S X D C V G B H N J M plays the keyboard's lower octave from its C, the row Q 2 W 3 E R 5 T 6 Y 7 U the octave
    above; a letter plays in either case. `keyCode` is the framework's code of the key, its character for these. */
int OnScreenKeyOfComputerKey(int keyCode) noexcept;

/** Plays a keyboard from the computer keyboard of one window: the keys of the two rows that reach the window's
    top-level component unused (a text field with the focus keeps its own) press keys, their release lets them go.

    - A key already held plays nothing more: the auto-repeat of a held key is not a new note.
    - A key with Ctrl or Alt is left to others, as is any key outside the rows.
    - Every held key is let go when the focus leaves the window or goes to a text field, when the window stops
      listening, and when this object goes, so that no note stays on after its key went up elsewhere; while keys
      are held, a check a few times a second lets go those the window can no longer hear the release of.

    Message thread only. */
class ComputerKeyboard final : public juce::KeyListener, public juce::FocusChangeListener, private juce::Timer
{
public:
    /** Presses (true) or lets go (false) on-screen key `key`. */
    using Play = std::function<void(int key, bool down)>;
    /** Whether the key with that code is down now; the framework's own record of the keyboard by default. */
    using IsKeyDown = std::function<bool(int keyCode)>;

    explicit ComputerKeyboard(Play play, IsKeyDown isKeyDown = {});
    ~ComputerKeyboard() override;

    ComputerKeyboard(const ComputerKeyboard&) = delete;
    ComputerKeyboard& operator=(const ComputerKeyboard&) = delete;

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
        int keyCode;
        int key;
    };

    void timerCallback() override;
    /** Whether the window still gets the keyboard's events: its native window has the focus, or (on a desktop
        whose focus follows the pointer) the pointer is over it. */
    bool WindowHearsKeys() const;
    void ReleaseKeysThatAreUp();

    Play play_;
    IsKeyDown isKeyDown_;
    juce::Component::SafePointer<juce::Component> window_;
    std::vector<Held> held_;
};

} // namespace VoltariumGUI
