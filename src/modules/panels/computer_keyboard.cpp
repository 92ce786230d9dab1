#include "modules/panels/computer_keyboard.h"

#include <algorithm>
#include <cstring>

namespace VoltariumGUI
{
namespace
{

// Each row in the order of its notes from C: white keys on the letter row, black keys on the row above it.
constexpr const char* kLowerRow = "zsxdcvgbhnjm";
constexpr const char* kUpperRow = "q2w3er5t6y7u";
constexpr int kKeysPerRow = 12;

// Often enough that a note whose release went to another window stops soon, seldom enough to cost nothing.
constexpr int kCheckMilliseconds = 100;

int Lower(int keyCode) noexcept
{
    return keyCode >= 'A' && keyCode <= 'Z' ? keyCode - 'A' + 'a' : keyCode;
}

} // namespace

int OnScreenKeyOfComputerKey(int keyCode) noexcept
{
    const int code = Lower(keyCode);
    if (code <= 0 || code > 0x7f)
        return -1;
    if (const char* at = std::strchr(kLowerRow, code))
        return static_cast<int>(at - kLowerRow);
    if (const char* at = std::strchr(kUpperRow, code))
        return kKeysPerRow + static_cast<int>(at - kUpperRow);
    return -1;
}

ComputerKeyboard::ComputerKeyboard(Play play, IsKeyDown isKeyDown)
    : play_(std::move(play)), isKeyDown_(std::move(isKeyDown))
{
    if (!isKeyDown_)
        isKeyDown_ = [](int keyCode) { return juce::KeyPress::isKeyCurrentlyDown(keyCode); };
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

ComputerKeyboard::~ComputerKeyboard()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    ListenTo(nullptr);
}

void ComputerKeyboard::ListenTo(juce::Component* topLevel)
{
    if (topLevel == window_.getComponent())
        return;
    ReleaseAll();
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
    const int onScreenKey = OnScreenKeyOfComputerKey(key.getKeyCode());
    if (onScreenKey < 0)
        return false;
    const int keyCode = Lower(key.getKeyCode());
    const bool alreadyHeld =
        std::any_of(held_.begin(), held_.end(), [keyCode](const Held& held) { return held.keyCode == keyCode; });
    if (!alreadyHeld)
    {
        held_.push_back({keyCode, onScreenKey});
        play_(onScreenKey, true);
        if (!isTimerRunning())
            startTimer(kCheckMilliseconds);
    }
    return true;
}

bool ComputerKeyboard::keyStateChanged(bool, juce::Component*)
{
    ReleaseKeysThatAreUp();
    return false; // others may want to hear of it too
}

void ComputerKeyboard::ReleaseKeysThatAreUp()
{
    for (std::size_t i = 0; i < held_.size();)
    {
        if (isKeyDown_(held_[i].keyCode))
        {
            ++i;
            continue;
        }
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
    if (!WindowHearsKeys())
        ReleaseAll();
    else
        ReleaseKeysThatAreUp();
}

} // namespace VoltariumGUI
