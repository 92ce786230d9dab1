// Dead keys and the Compose key type composed letters in a framework text field, composed in the process through the
// compose tables of the locale that the environment names, whatever locale the process (a host) runs in, and
// whatever input method its modifiers name: no input-method server is asked. Key presses set no locale on the way
// (support/counting_setlocale.h). Without compose tables, keys type as they are, and a dead key types its accent.
// The display's layout is German, with the Menu key as Compose.

#include "juce/no_compose_tables.h"
#include "juce/layout_keys.h"
#include "juce/spare_key.h"
#include "support/counting_setlocale.h"
#include "support/keyboard_layout.h"
#include "support/locale_names.h"
#include "support/message_loop.h"
#include "support/required_locales.h"
#include "support/x_errors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) break its headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{

using kx4::testing::LayoutKeys;
using kx4::testing::PumpUntil;

struct Typing
{
    const char* what;
    std::vector<unsigned long> keysyms;
    juce::String text;
};

/** Types each case into an empty text field and compares what it shows; no key press may set a locale. A keysym
    that the layout lacks goes on a spare key. */
void TypeCases(const std::vector<Typing>& cases)
{
    juce::ScopedJuceInitialiser_GUI gui;
    kx4::testing::IgnoreXErrors();
    juce::TextEditor editor;
    ASSERT_TRUE(kx4::testing::ShowFocused(editor));
    LayoutKeys keys;
    kx4::testing::SpareKey spare;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        editor.clear();
        const int localesSet = kx4::testing::LocalesSet();
        for (const auto keysym : c.keysyms)
            if (!keys.Type(keysym))
            {
                ASSERT_TRUE(spare.Usable()) << XKeysymToString(keysym) << ": not on the layout, and no spare key";
                spare.Type(keysym);
            }
        PumpUntil([&] { return editor.getText() == c.text; }, 3000);
        // A key typed wrongly may still be on its way: what the field shows after a moment more is what counts.
        kx4::testing::Pump(100);
        EXPECT_EQ(editor.getText(), c.text) << editor.getText().toStdString();
        EXPECT_EQ(kx4::testing::LocalesSet(), localesSet) << "a key press set the process's locale";
    }
}

/** The display's keyboard made German, with Compose on the Menu key, and the environment naming no locale; "" or
    why not. */
std::string GermanLayoutWithCompose()
{
    // The user's own compose file would change what the sequences give.
    for (const char* name : {"XCOMPOSEFILE", "LC_ALL", "LC_CTYPE", "LANG"})
        unsetenv(name);
    return kx4::testing::SetKeyboardLayout("de", "compose:menu");
}

TEST(JuceKeyCompose, DeadKeysAndComposeGiveTheirLetterInAUtf8Locale)
{
    ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
    const std::string why = GermanLayoutWithCompose();
    ASSERT_EQ(why, "");
    kx4::testing::ScopedProcessLocale host("C.UTF-8");
    KX4_REQUIRE_TEST_LOCALE(host.IsSet() ? "" : "no locale C.UTF-8");

    TypeCases({
        {"dead acute, e", {XK_dead_acute, XK_e}, juce::String(juce::CharPointer_UTF8("\xc3\xa9"))},     // é
        {"dead diaeresis, a", {XK_dead_diaeresis, XK_a}, juce::String(juce::CharPointer_UTF8("\xc3\xa4"))}, // ä
        {"Compose, o, quote", {XK_Multi_key, XK_o, XK_quotedbl}, juce::String(juce::CharPointer_UTF8("\xc3\xb6"))},
        {"dead acute, E", {XK_dead_acute, XK_E}, juce::String(juce::CharPointer_UTF8("\xc3\x89"))}, // É, with Shift
        {"plain letters", {XK_C, XK_a, XK_f, XK_e}, "Cafe"},
        {"a letter of the layout", {XK_odiaeresis}, juce::String(juce::CharPointer_UTF8("\xc3\xb6"))}, // ö key
    });
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");
}

TEST(JuceKeyCompose, DeadKeysComposeInTheCLocale)
{
    ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
    const std::string why = GermanLayoutWithCompose();
    ASSERT_EQ(why, "");
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");

    // A host that never set its locale, in an environment that names none: the tables of "C".
    TypeCases({
        {"dead acute, e", {XK_dead_acute, XK_e}, juce::String(juce::CharPointer_UTF8("\xc3\xa9"))},     // é
        {"Compose, o, quote", {XK_Multi_key, XK_o, XK_quotedbl}, juce::String(juce::CharPointer_UTF8("\xc3\xb6"))},
        {"plain letters", {XK_C, XK_a, XK_f, XK_e}, "Cafe"},
        {"a letter beyond Latin-1", {XK_Cyrillic_a}, juce::String(juce::CharPointer_UTF8("\xd0\xb0"))}, // а
    });
}

TEST(JuceKeyCompose, TheTablesAreThoseOfTheLocaleTheEnvironmentNamesNotTheProcesssOwn)
{
    ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
    const std::string why = GermanLayoutWithCompose();
    ASSERT_EQ(why, "");
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    // A host whose input-method modifiers name a server: the framework asks it nothing.
    ASSERT_NE(XSetLocaleModifiers("@im=voltarium-test-absent"), nullptr);

    // Brazilian Portuguese composes dead acute and c to ç, where "C" gives ć; the process's locale stays "C", and
    // LC_CTYPE comes before LANG.
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_CTYPE", "pt_BR.UTF-8", 1);
    TypeCases({
        {"dead acute, c", {XK_dead_acute, XK_c}, juce::String(juce::CharPointer_UTF8("\xc3\xa7"))},     // ç
        {"dead acute, e", {XK_dead_acute, XK_e}, juce::String(juce::CharPointer_UTF8("\xc3\xa9"))},     // é
        {"Compose, o, quote", {XK_Multi_key, XK_o, XK_quotedbl}, juce::String(juce::CharPointer_UTF8("\xc3\xb6"))},
    });
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST(JuceKeyCompose, ASequenceBrokenOffTypesTheKeyThatBrokeIt)
{
    ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
    const std::string why = GermanLayoutWithCompose();
    ASSERT_EQ(why, "");

    TypeCases({
        {"dead acute, q", {XK_dead_acute, XK_q}, "q"},
        {"dead acute twice", {XK_dead_acute, XK_dead_acute}, juce::String(juce::CharPointer_UTF8("\xc2\xb4"))}, // ´
        {"Compose, a, e", {XK_Multi_key, XK_a, XK_e}, juce::String(juce::CharPointer_UTF8("\xc3\xa6"))},       // æ
    });
}

TEST(JuceKeyCompose, WithoutComposeTablesKeysTypeAsTheyAre)
{
    ASSERT_TRUE(kx4::testing::SetLocaleIsCounted());
    const std::string why = GermanLayoutWithCompose();
    ASSERT_EQ(why, "");

    const kx4::testing::NoComposeTables none;
    TypeCases({
        {"plain letters", {XK_C, XK_a, XK_f, XK_e}, "Cafe"},
        {"dead acute, e", {XK_dead_acute, XK_e}, juce::String(juce::CharPointer_UTF8("\xc2\xb4")) + "e"}, // ´e
        {"a letter of the layout", {XK_adiaeresis}, juce::String(juce::CharPointer_UTF8("\xc3\xa4"))},     // ä
    });
}

} // namespace
