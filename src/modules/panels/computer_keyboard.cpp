/*
 * Turns one window's key events into press and release calls on play_. held_ pairs each computer
 * key that is down with the on-screen key it plays: keyPressed adds entries, keyStateChanged and
 * the timer drop those whose key is up, and ReleaseAll empties the list at once. A press starts
 * the timer, and it stops when a release pass finds held_ empty.
 */
#include "modules/panels/computer_keyboard.h"

#include <algorithm>
#include <array>

namespace VoltariumGUI
{
namespace
{

// The places of the on-screen keys in order from the lower C: white keys on a letter row, black keys on the row
// above it.
constexpr std::array<std::string_view, 24> kPlaces = {"AB01", "AC02", "AB02", "AC03", "AB03", "AB04", "AC05", "AB05",
                                                      "AC06", "AB06", "AC07", "AB07", "AD01", "AE02", "AD02", "AE03",
                                                      "AD03", "AD04", "AE05", "AD05", "AE06", "AD06", "AE07", "AD07"};

// Often enough that a note whose release went to another window stops soon, seldom enough to cost nothing.
constexpr int kCheckMilliseconds = 100;

} // namespace

int OnScreenKeyOfPlace(std::string_view place) noexcept
{
    // The index in kPlaces is the key number, so the table's order matters: AB01 gives 0, AC02
    // gives 1 and AD01 gives 12.
    const auto at = std::find(kPlaces.begin(), kPlaces.end(), place);
    return at != kPlaces.end() ? static_cast<int>(at - kPlaces.begin()) : -1;
}

ComputerKeyboard::ComputerKeyboard(Play play, std::unique_ptr<ComputerKeys> keys)
    : play_(std::move(play)), keys_(keys != nullptr ? std::move(keys) : DesktopComputerKeys())
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

ComputerKeyboard::~ComputerKeyboard()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    ListenTo(nullptr);
}

void ComputerKeyboard::ReadKeysFrom(std::unique_ptr<ComputerKeys> keys)
{
    // held_ stores key codes of the old source, so they are let go before another source is asked
    // about them.
    ReleaseAll();
    keys_ = keys != nullptr ? std::move(keys) : DesktopComputerKeys();
}

void ComputerKeyboard::ListenTo(juce::Component* topLevel)
{
    // Handing in the same window again leaves held keys playing.
    if (topLevel == window_.getComponent())
        return;
    ReleaseAll();
    // window_ is a SafePointer and reads null once its component is deleted; then there is no
    // listener to remove.
    if (auto* old = window_.getComponent())
        old->removeKeyListener(this);
    window_ = topLevel;
    if (topLevel != nullptr)
        topLevel->addKeyListener(this);
}

void ComputerKeyboard::ReleaseAll()
{
    stopTimer();
    // Taken out first: letting a key go may run code that comes back here.
    std::vector<Held> released;
    released.swap(held_);
    for (const Held& held : released)
        play_(held.key, false);
}

std::vector<int> ComputerKeyboard::HeldKeys() const
{
    std::vector<int> keys;
    for (const Held& held : held_)
        keys.push_back(held.key);
    return keys;
}

bool ComputerKeyboard::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const juce::ModifierKeys mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int computerKey = keys_->KeyOfEvent();
    if (computerKey == 0)
        return false;
    const bool alreadyHeld = std::any_of(held_.begin(), held_.end(),
                                         [computerKey](const Held& held) { return held.computerKey == computerKey; });
    // Returning true claims the auto-repeat, so it does not travel on to other handlers as an
    // unused key.
    if (alreadyHeld)
        return true;
    const int onScreenKey = OnScreenKeyOfPlace(keys_->PlaceOf(computerKey));
    if (onScreenKey < 0)
        return false;
    // The entry goes in before play_ runs, so that a ReleaseAll reached from the callback finds
    // this key too.
    held_.push_back({computerKey, onScreenKey});
    play_(onScreenKey, true);
    if (!isTimerRunning())
        startTimer(kCheckMilliseconds);
    return true;
}

bool ComputerKeyboard::keyStateChanged(bool, juce::Component*)
{
    ReleaseKeysThatAreUp();
    return false; // others may want to hear of it too
}

void ComputerKeyboard::ReleaseKeysThatAreUp()
{
    // The index advances only past keys that stay. With three held and the second up, erasing slot
    // 1 moves the third into it, and the next pass tests that one.
    for (std::size_t i = 0; i < held_.size();)
    {
        if (keys_->IsDown(held_[i].computerKey))
        {
            ++i;
            continue;
        }
        // The key is copied because the erase invalidates the entry. Erasing before the call also
        // keeps code that comes back here from releasing the same key twice.
        const int key = held_[i].key;
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
        play_(key, false);
    }
    if (held_.empty())
        stopTimer();
}

void ComputerKeyboard::globalFocusChanged(juce::Component* focused)
{
    if (held_.empty())
        return;
    juce::Component* window = window_.getComponent();
    // With no window set, any focused component counts as ours; a null focus never does.
    const bool ours = focused != nullptr && (window == nullptr || focused->getTopLevelComponent() == window);
    if (!ours || dynamic_cast<juce::TextEditor*>(focused) != nullptr)
        ReleaseAll();
}

bool ComputerKeyboard::WindowHearsKeys() const
{
    juce::Component* window = window_.getComponent();
    if (window == nullptr)
        return true; // keys are handed in by hand; nothing to ask
    juce::ComponentPeer* peer = window->getPeer();
    if (peer == nullptr)
        return false;
    return peer->isFocused() || window->getScreenBounds().contains(juce::Desktop::getMousePosition());
}

void ComputerKeyboard::timerCallback()
{
    // IsDown follows the key events handled so far, so it could go on reporting a key as down
    // after the window stops hearing releases. Everything is let go in that case.
    if (!WindowHearsKeys())
        ReleaseAll();
    else
        ReleaseKeysThatAreUp();
}

} // namespace VoltariumGUI
