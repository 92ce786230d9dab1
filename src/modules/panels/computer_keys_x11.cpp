// The framework's own declarations of its connection to the server (and Xlib's, which they include): first, since
// they are chosen when the framework's header is first read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "modules/panels/computer_keys.h"

#include <X11/XKBlib.h>

#include <cstring>

namespace VoltariumGUI
{
namespace
{

class XServerKeys final : public ComputerKeys
{
public:
    int KeyOfEvent() const override
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getKeycodeOfKeyEvent() : 0;
    }

    // Asked afresh each time: a layout or keyboard the user switches to takes effect at once, and the question is
    // one small request per key pressed.
    std::string PlaceOf(int key) const override
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr)
            return {};
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        // An empty description, which the names' answer fills with the range of key codes too.
        XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
        if (keyboard == nullptr)
            return {};
        std::string place;
        if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
            keyboard->names->keys != nullptr && key >= keyboard->min_key_code && key <= keyboard->max_key_code)
        {
            const char* name = keyboard->names->keys[key].name; // not terminated when it fills all four
            place.assign(name, strnlen(name, XkbKeyNameLength));
        }
        XkbFreeKeyboard(keyboard, 0, True);
        return place;
    }

    bool IsDown(int key) const override
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr && windowSystem->isKeycodeDown(key);
    }
};

} // namespace

std::unique_ptr<ComputerKeys> DesktopComputerKeys()
{
    return std::make_unique<XServerKeys>();
}

} // namespace VoltariumGUI
