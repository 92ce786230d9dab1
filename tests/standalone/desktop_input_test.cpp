// The standalone types as the desktop does: the user's character type, and the input method XMODIFIERS names, or
// the X library's own compose tables where that one does not answer.

#include "standalone/desktop_input.h"

#include "support/required_locales.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{

/** Sets an environment variable for the test's span, and puts back what it was. */
class Variable
{
public:
    Variable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Variable() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::optional<std::string> old_;
};

/** The process's typing settings as the test found them, put back at its end. */
class DesktopTyping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
        std::setlocale(LC_CTYPE, "C");
        XSetLocaleModifiers("");
    }

    static std::string CharacterType() { return std::setlocale(LC_CTYPE, nullptr); }
    static std::string Modifiers() { return XSetLocaleModifiers(nullptr); }

    bool inputMethodOpens() const
    {
        XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
        if (method != nullptr)
            XCloseIM(method);
        return method != nullptr;
    }

    Display* display = nullptr;
    Variable all{"LC_ALL", nullptr};
};

TEST_F(DesktopTyping, TheUsersCharacterTypeAndAServerThatDoesNotAnswerGivesWayToTheComposeTables)
{
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        KX4_REQUIRE_TEST_LOCALE("the C.UTF-8 locale is missing");
    std::setlocale(LC_CTYPE, "C");
    const Variable type{"LC_CTYPE", "C.UTF-8"};
    const Variable method{"XMODIFIERS", "@im=no-such-server"};

    orx::TakeTheDesktopsTyping();

    EXPECT_EQ(CharacterType(), "C.UTF-8");
    // The X library keeps XMODIFIERS behind what the program set; the first input method named is the one taken.
    EXPECT_EQ(Modifiers().rfind("@im=none", 0), 0u) << Modifiers();
    EXPECT_TRUE(inputMethodOpens());
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C") << "numbers keep the program's locale";
}

TEST_F(DesktopTyping, ALocaleTheSystemLacksLeavesC)
{
    const Variable type{"LC_CTYPE", "xx_NOWHERE.UTF-8"};
    const Variable method{"XMODIFIERS", nullptr};

    orx::TakeTheDesktopsTyping();

    EXPECT_EQ(CharacterType(), "C");
    EXPECT_TRUE(inputMethodOpens()) << "the compose tables of C";
}

} // namespace
