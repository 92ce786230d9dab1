#include "lua_host/gui/dialogs/message_box.h"

#include "lua_host/gui/dialogs/dialog_look.h"

#include <vector>

namespace orx
{
namespace
{

/** The keys of a box. The framework's own button shortcuts are not used: a shortcut button is pressed as its key
    comes up even when Return went to another button, and which of the two answered depended on how fast the key
    was let go. */
class BoxKeys final : public juce::KeyListener
{
public:
    BoxKeys(juce::Button* returnButton, juce::Button* escapeButton)
        : returnButton_(returnButton), escapeButton_(escapeButton)
    {}

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override
    {
        juce::Button* pressed = nullptr;
        if (key.isKeyCode(juce::KeyPress::escapeKey))
            pressed = escapeButton_;
        else if (auto* button = dynamic_cast<juce::Button*>(origin))
            // Return on a focused button is the button's own; Space is this.
            pressed = key.isKeyCode(juce::KeyPress::spaceKey) && !key.getModifiers().isAnyModifierKeyDown() ? button
                                                                                                            : nullptr;
        else if (key.isKeyCode(juce::KeyPress::returnKey))
            pressed = returnButton_;
        if (pressed == nullptr)
            return false;
        pressed->triggerClick();
        return true;
    }

private:
    juce::Button* returnButton_;
    juce::Button* escapeButton_;
};

} // namespace

int RunMessageBox(juce::Component* around, const juce::String& title, const juce::String& message,
                  std::initializer_list<MessageBoxButton> buttons)
{
    DialogLook look;
    juce::AlertWindow box(title, message, juce::MessageBoxIconType::NoIcon, around);
    box.setLookAndFeel(&look);
    // The box draws its message itself; a screen reader reads it from here.
    box.setDescription(message);
    for (const MessageBoxButton& button : buttons)
        box.addButton(juce::String::fromUTF8(button.text), button.result);
    // The box orders its children as it lays them out: each button is found by its text.
    juce::Button* returnButton = nullptr;
    juce::Button* escapeButton = nullptr;
    std::vector<juce::Button*> added;
    for (const MessageBoxButton& button : buttons)
        for (auto* child : box.getChildren())
            if (auto* made = dynamic_cast<juce::Button*>(child);
                made != nullptr && made->getButtonText() == juce::String::fromUTF8(button.text))
            {
                added.push_back(made);
                // The box gives the focus to the first button in focus order: the one Return presses comes first.
                made->setExplicitFocusOrder(button.key == juce::KeyPress::returnKey ? 1 : 2);
                if (button.key == juce::KeyPress::returnKey)
                    returnButton = made;
                else if (button.key == juce::KeyPress::escapeKey)
                    escapeButton = made;
                break;
            }
    box.setEscapeKeyCancels(escapeButton == nullptr);
    BoxKeys keys(returnButton, escapeButton);
    box.addKeyListener(&keys);
    for (juce::Button* button : added)
        button->addKeyListener(&keys);
    const int result = box.runModalLoop();
    for (juce::Button* button : added)
        button->removeKeyListener(&keys);
    box.removeKeyListener(&keys);
    box.setLookAndFeel(nullptr);
    return result;
}

} // namespace orx
