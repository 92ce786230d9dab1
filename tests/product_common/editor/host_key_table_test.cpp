// The host's virtual keys as JUCE key codes: every named key, and the keys the editor has no name for.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "lua_host/gui/editor/host_key_table.h"

namespace
{

using K = juce::KeyPress;

TEST(HostKeyTable, NamesEveryKeyTheEditorKnows)
{
    // The digit and function keys are sampled at both ends and once inside: with numberPad0 at 24,
    // numberPad5 is 24 + 5 = 29, and with F1 at 40, F6 is 40 + 5 = 45. Keys 4 and 19 share the
    // return key's code, so a code doesn't lead back to one virtual key.
    const struct
    {
        int virtualKey;
        int keyCode;
    } cases[] = {
        {1, K::backspaceKey},
        {2, K::tabKey},
        {4, K::returnKey},
        {19, K::returnKey},
        {6, K::escapeKey},
        {7, K::spaceKey},
        {9, K::endKey},
        {10, K::homeKey},
        {11, K::leftKey},
        {12, K::upKey},
        {13, K::rightKey},
        {14, K::downKey},
        {15, K::pageUpKey},
        {16, K::pageDownKey},
        {21, K::insertKey},
        {22, K::deleteKey},
        {24, K::numberPad0},
        {29, K::numberPad5},
        {33, K::numberPad9},
        {34, K::numberPadMultiply},
        {35, K::numberPadAdd},
        {36, K::numberPadSeparator},
        {37, K::numberPadSubtract},
        {38, K::numberPadDecimalPoint},
        {39, K::numberPadDivide},
        {40, K::F1Key},
        {45, K::F6Key},
        {51, K::F12Key},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orx::JuceKeyCodeForHostVirtualKey(static_cast<std::uint8_t>(c.virtualKey)), c.keyCode)
            << "virtual key " << c.virtualKey;
}

TEST(HostKeyTable, KeysWithoutANameGiveCodeZero)
{
    // Zero, values between the named keys, the two just past F12 at 51, and 255, the largest a
    // std::uint8_t holds, so a lookup must cope with its whole input range.
    for (const int virtualKey : {0, 3, 5, 8, 17, 18, 20, 23, 52, 53, 255})
        EXPECT_EQ(orx::JuceKeyCodeForHostVirtualKey(static_cast<std::uint8_t>(virtualKey)), 0)
            << "virtual key " << virtualKey;
}

} // namespace
