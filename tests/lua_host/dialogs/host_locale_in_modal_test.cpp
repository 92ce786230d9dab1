// The host's code that runs while a script's message box waits (the nested message loop and what it calls: timers,
// the host's other windows) runs in the host's locale, not in the "C" locale of Lua's own functions, whether the
// script opens the box at its top level or inside pcall; and Lua's own functions format in "C" again afterwards.

#include "dialogs_fixture.h"
#include "support/decimal_comma_locale.h"
#include "support/locale_names.h"
#include "support/required_locales.h"

#include <string>

namespace dialogs_test
{
namespace
{

using HostLocaleInModal = DialogsFixture;
using kx4::testing::DecimalCommaLocale;

TEST_F(HostLocaleInModal, TheLoopOfAScriptsMessageBoxRunsInTheHostsLocale)
{
    const DecimalCommaLocale comma;
    KX4_REQUIRE_TEST_LOCALE(comma.WhyNot());
    const kx4::testing::ScopedThreadLocale host(DecimalCommaLocale::kName);
    ASSERT_TRUE(host.IsSet());

    const std::string body =
        "function() platformGUI.showMessageBox('Locale', 'Seen.') return string.format('%.1f', 0.5) end";
    for (const std::string& chunk : {"(" + body + ")()", "select(2, pcall(" + body + "))"})
    {
        std::string inLoop;
        steps.When(
            [&] {
                inLoop = kx4::testing::ThreadLocale();
                return ShowingModal<juce::AlertWindow>() != nullptr;
            },
            [&] { hand.Key(XK_Return); });
        EXPECT_EQ(Eval(chunk), "0.5") << chunk;
        EXPECT_TRUE(steps.AllTaken()) << chunk;
        EXPECT_EQ(inLoop, DecimalCommaLocale::kName) << chunk;
        EXPECT_EQ(uselocale(locale_t(0)), host.Locale()) << chunk;
    }
}

} // namespace
} // namespace dialogs_test
