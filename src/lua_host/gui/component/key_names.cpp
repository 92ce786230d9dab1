/*
 * Translates between the framework's key codes and the names scripts use, in both directions, from
 * one shared table. The table is built at the first lookup and not changed afterwards, which is
 * why pointers to its names stay valid. Both lookups walk it from the front, so the first match
 * would win if an entry were repeated.
 */
#include "lua_host/gui/component/key_names.h"

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{
namespace
{

struct KeyName
{
    int code;
    // Owns its text because the number pad and function key names are put together at run time.
    std::string name;
};

std::vector<KeyName> MakeKeyNames()
{
    using juce::KeyPress;
    std::vector<KeyName> names = {
        {KeyPress::backspaceKey, "backspace"},
        {KeyPress::tabKey, "tab"},
        {KeyPress::returnKey, "return"},
        {KeyPress::escapeKey, "escape"},
        {KeyPress::spaceKey, "space"},
        {KeyPress::pageUpKey, "pageUp"},
        {KeyPress::pageDownKey, "pageDown"},
        {KeyPress::endKey, "end"},
        {KeyPress::homeKey, "home"},
        {KeyPress::leftKey, "left"},
        {KeyPress::upKey, "up"},
        {KeyPress::rightKey, "right"},
        {KeyPress::downKey, "down"},
        {KeyPress::insertKey, "insert"},
        {KeyPress::deleteKey, "delete"},
        {KeyPress::numberPadMultiply, "numberPadMultiply"},
        {KeyPress::numberPadAdd, "numberPadAdd"},
        {KeyPress::numberPadSeparator, "numberPadSeparator"},
        {KeyPress::numberPadSubtract, "numberPadSubtract"},
        {KeyPress::numberPadDecimalPoint, "numberPadDecimalPoint"},
        {KeyPress::numberPadDivide, "numberPadDivide"},
        {KeyPress::numberPadEquals, "numberPadEquals"},
    };
    // Listing the codes one by one makes the name depend on the array position alone, not on the
    // framework's codes being consecutive: position 7 becomes "numberPad7".
    const int numberPad[] = {KeyPress::numberPad0, KeyPress::numberPad1, KeyPress::numberPad2, KeyPress::numberPad3,
                             KeyPress::numberPad4, KeyPress::numberPad5, KeyPress::numberPad6, KeyPress::numberPad7,
                             KeyPress::numberPad8, KeyPress::numberPad9};
    for (int digit = 0; digit < 10; ++digit)
        names.push_back({numberPad[digit], "numberPad" + std::to_string(digit)});
    const int functionKeys[] = {KeyPress::F1Key,  KeyPress::F2Key,  KeyPress::F3Key,  KeyPress::F4Key,
                                KeyPress::F5Key,  KeyPress::F6Key,  KeyPress::F7Key,  KeyPress::F8Key,
                                KeyPress::F9Key,  KeyPress::F10Key, KeyPress::F11Key, KeyPress::F12Key,
                                KeyPress::F13Key, KeyPress::F14Key, KeyPress::F15Key, KeyPress::F16Key};
    // Positions count from 0 and names from 1, so index 0 gives "F1" and index 15 gives "F16". The
    // bound must match the array's length.
    for (int index = 0; index < 16; ++index)
        names.push_back({functionKeys[index], "F" + std::to_string(index + 1)});
    return names;
}

const std::vector<KeyName>& KeyNames()
{
    // A local static is initialised once even when several threads make the first call together.
    static const std::vector<KeyName> names = MakeKeyNames();
    return names;
}

} // namespace

// The text belongs to the table and must not be freed. Ordinary character keys are not listed, so
// callers have to handle null for them.
const char* LuaKeyName(int keyCode)
{
    for (const auto& key : KeyNames())
        if (key.code == keyCode)
            return key.name.c_str();
    return nullptr;
}

// The comparison is exact, including case: "pageUp" is found, "pageup" gives 0.
int LuaKeyCode(std::string_view name)
{
    for (const auto& key : KeyNames())
        if (key.name == name)
            return key.code;
    return 0;
}

} // namespace orx
