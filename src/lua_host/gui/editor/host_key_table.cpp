/*
 * Translates a host's virtual key number into JUCE's key code. The two unbroken runs, number pad
 * digits and function keys, are tested first; a switch then handles the single keys, and 0 stands
 * for no key code.
 */
#include "lua_host/gui/editor/host_key_table.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{
namespace
{

constexpr std::uint8_t kNumberPad0 = 24;
constexpr std::uint8_t kNumberPad9 = 33;
constexpr std::uint8_t kF1 = 40;
constexpr std::uint8_t kF12 = 51;

} // namespace

int JuceKeyCodeForHostVirtualKey(std::uint8_t virtualKey) noexcept
{
    using K = juce::KeyPress;
    // Relies on JUCE's digit codes being consecutive: 26 gives numberPad0 + 2.
    if (virtualKey >= kNumberPad0 && virtualKey <= kNumberPad9)
        return K::numberPad0 + (virtualKey - kNumberPad0);
    if (virtualKey >= kF1 && virtualKey <= kF12)
    {
        // Looked up rather than added, so JUCE's function key codes need not be consecutive; 42
        // gives index 2, F3Key. The table must keep one entry for each key from kF1 to kF12.
        static const int functionKeys[] = {K::F1Key, K::F2Key, K::F3Key, K::F4Key,  K::F5Key,  K::F6Key,
                                           K::F7Key, K::F8Key, K::F9Key, K::F10Key, K::F11Key, K::F12Key};
        return functionKeys[virtualKey - kF1];
    }
    switch (virtualKey)
    {
    case 1:
        return K::backspaceKey;
    case 2:
        return K::tabKey;
    // Both numbers become the return key, so the editor cannot tell them apart by key code.
    case 4:
    case 19:
        return K::returnKey;
    case 6:
        return K::escapeKey;
    case 7:
        return K::spaceKey;
    case 9:
        return K::endKey;
    case 10:
        return K::homeKey;
    case 11:
        return K::leftKey;
    case 12:
        return K::upKey;
    case 13:
        return K::rightKey;
    case 14:
        return K::downKey;
    case 15:
        return K::pageUpKey;
    case 16:
        return K::pageDownKey;
    case 21:
        return K::insertKey;
    case 22:
        return K::deleteKey;
    case 34:
        return K::numberPadMultiply;
    case 35:
        return K::numberPadAdd;
    case 36:
        return K::numberPadSeparator;
    case 37:
        return K::numberPadSubtract;
    case 38:
        return K::numberPadDecimalPoint;
    case 39:
        return K::numberPadDivide;
    default:
        return 0; // clear, pause, next, select, print, snapshot, help and unknown keys
    }
}

} // namespace orx
