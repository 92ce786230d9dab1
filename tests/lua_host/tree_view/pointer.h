#pragma once

// Clicks as a hand on the mouse makes them: the X server's own pointer is moved and its buttons pressed through the
// test extension, so the events reach the window the way a person's do. (X's headers stay in pointer.cpp: their
// macros clash with the framework's names.)

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tree_view_test
{

class Pointer
{
public:
    Pointer();
    ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    bool IsAvailable() const { return display != nullptr; }

    static constexpr unsigned kLeft = 1;
    static constexpr unsigned kRight = 3;

    /** Moves to the screen point and clicks `count` times with the button, with the modifier keys of `held`
        (Shift, Ctrl) down; returns once the program has taken the clicks. A click near the last one waits out the
        time in which the framework would count it as part of a series. */
    void Click(juce::Point<int> screen, unsigned button = kLeft, int count = 1, juce::ModifierKeys held = {}) const;

    enum class Key
    {
        up,
        down,
        left,
        right,
        home,
        end,
        pageUp,
        pageDown,
        enter
    };
    /** Types the key on the server's keyboard, with Shift and Ctrl of `held` down; returns once the program has
        taken it. */
    void Type(Key key, juce::ModifierKeys held = {}) const;
    /** Returns once the program has taken every event sent so far (the pointer moves by a pixel for it). */
    void Sync() const;

    /** Presses the button at `from`, moves to `to` in steps and releases there; returns once the program has taken
        the release. */
    void Drag(juce::Point<int> from, juce::Point<int> to, unsigned button = kLeft) const;

    // A gesture in parts, for tests that look at the screen while the button is held.
    /** Moves to the point (after any click series has timed out) and presses the button there. */
    void Press(juce::Point<int> screen, unsigned button = kLeft) const;
    /** Moves to the point in a few steps, letting the program answer after each. */
    void MoveTo(juce::Point<int> screen) const;
    void Release(unsigned button = kLeft) const;

    /** What the X server shows in the screen area, every window on it included (a drag's image, say). */
    juce::Image Capture(juce::Rectangle<int> screenArea) const;

    /** Puts the component on the screen at `bounds`, in front, and returns once it shows and has settled. */
    static void Show(juce::Component& component, juce::Rectangle<int> bounds);

    /** Runs the message loop for the time given, in short slices. */
    static void Pump(int milliseconds = 20);

    /** Runs the message loop until `done` answers true or the time is up; true when it did. On a loaded machine the
        server's events reach the program late, so a test waits for what it needs instead of a fixed time. */
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds = 5000);

private:
    void Flush() const;
    // Presses (or releases) the Shift and Ctrl keys that `held` names.
    void Hold(juce::ModifierKeys held, bool down) const;

    void* display;
    mutable juce::Point<int> last;
};

} // namespace tree_view_test
