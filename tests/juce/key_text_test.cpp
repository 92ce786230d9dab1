// A key pressed in a framework window leaves the process's locale alone and still gives its character: in a
// plug-in the process is the host's, whose other threads read the locale while a key is handled. Every setlocale
// of the process is counted (support/counting_setlocale.h). The process runs in "C", where Xlib would write a
// letter beyond ASCII in a charset other than UTF-8, and without compose tables (juce/no_compose_tables.h), so that
// a dead key types alone.

#include "juce/no_compose_tables.h"
#include "juce/spare_key.h"
#include "support/counting_setlocale.h"
#include "support/message_loop.h"
#include "support/x_errors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) break its headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <clocale>
#include <vector>

namespace
{

using kx4::testing::PumpUntil;

TEST(JuceKeyText, AKeyBeyondAsciiGivesItsCharacterAndNoLocaleIsSet)
{
    // Decided before any check: a skip after some cases have run would hide the ones that did not.
    kx4::testing::SpareKey key;
    if (!key.Usable())
        GTEST_SKIP() << "the X server has no test extension or no free keycode";

    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
    const kx4::testing::NoComposeTables none;

    juce::ScopedJuceInitialiser_GUI gui;
    kx4::testing::IgnoreXErrors();
    juce::TextEditor editor;
    ASSERT_TRUE(kx4::testing::ShowFocused(editor));

    struct Case
    {
        KeySym symbol;
        juce::juce_wchar character;
    };
    // A dead key that composes nothing gives its accent as a spacing character.
    const std::vector<Case> cases = {
        {XK_adiaeresis, 0x00E4},     // ä, Latin-1
        {XK_Cyrillic_a, 0x0430},     // а, which Latin-1 has not
        {XK_b, 'b'},                 // ASCII as before
        {XK_dead_acute, 0x00B4},     // ´
        {XK_dead_diaeresis, 0x00A8}, // ¨
        {XK_dead_cedilla, 0x00B8},   // ¸
        {XK_dead_caron, 0x02C7},     // ˇ, which Latin-1 has not
        {XK_dead_grave, '`'},        // an accent in ASCII
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(XKeysymToString(c.symbol));
        editor.clear();
        const int localesSet = kx4::testing::LocalesSet();
        key.Type(c.symbol);
        EXPECT_TRUE(PumpUntil([&] { return editor.getText().isNotEmpty(); }, 3000));
        EXPECT_EQ(kx4::testing::LocalesSet(), localesSet) << "a key press set the process's locale";
        EXPECT_EQ(editor.getText(), juce::String::charToString(c.character)) << editor.getText().toStdString();
    }
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

} // namespace
