// The standalone types as the desktop does: the user's character type, and the input method XMODIFIERS names where
// its server answers at once; else the framework's own composing, and never a wait on a server that has hung.

#include "standalone/desktop_input.h"

#include "support/fake_input_method_server.h"
#include "support/required_locales.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{

using kx4::testing::FakeInputMethodServer;
using Clock = std::chrono::steady_clock;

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

/** A server name no other test of the display uses. */
std::string OwnName(const char* what)
{
    return std::string("kx4-") + what + "-" + std::to_string(getpid());
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    }

    static std::string CharacterType() { return std::setlocale(LC_CTYPE, nullptr); }

    Display* display = nullptr;
    Variable all{"LC_ALL", nullptr};
};

TEST(NamedInputMethodServer, IsTheServerOfTheImModifier)
{
    const struct
    {
        const char* modifiers;
        const char* server;
    } cases[] = {
        {"@im=ibus", "ibus"},
        {"@im=fcitx@other=1", "fcitx"},
        {"@other=1@im=fcitx", "fcitx"},
        {"@im=none", ""},  // the X library's own tables
        {"@im=local", ""}, // the same
        {"@im=", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orx::NamedInputMethodServer(c.modifiers), c.server) << (c.modifiers ? c.modifiers : "(unset)");
}

TEST_F(DesktopTyping, AServerIsTakenOnlyWhenItAnswersWithinThePatience)
{
    const auto patience = std::chrono::milliseconds(1000);

    auto start = Clock::now();
    EXPECT_FALSE(orx::InputMethodServerAnswers(OwnName("absent"), patience));
    EXPECT_LT(SecondsSince(start), 0.5) << "no server owns the selection: nothing to wait for";

    {
        const FakeInputMethodServer hung(OwnName("hung"), FakeInputMethodServer::Kind::silent);
        ASSERT_TRUE(hung.IsRunning());
        start = Clock::now();
        EXPECT_FALSE(orx::InputMethodServerAnswers(OwnName("hung"), patience));
        const double waited = SecondsSince(start);
        EXPECT_GE(waited, 0.9);
        EXPECT_LT(waited, 2.0) << "the wait outlasted its patience";
    }

    const FakeInputMethodServer answering(OwnName("answering"), FakeInputMethodServer::Kind::answering);
    ASSERT_TRUE(answering.IsRunning());
    EXPECT_TRUE(orx::InputMethodServerAnswers(OwnName("answering"), patience));
}

TEST_F(DesktopTyping, TheUsersCharacterTypeAndNoWaitOnAServerThatDoesNotAnswer)
{
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        KX4_REQUIRE_TEST_LOCALE("the C.UTF-8 locale is missing");
    std::setlocale(LC_CTYPE, "C");
    const FakeInputMethodServer hung(OwnName("hung"), FakeInputMethodServer::Kind::silent);
    ASSERT_TRUE(hung.IsRunning());
    const Variable type{"LC_CTYPE", "C.UTF-8"};
    const Variable method{"XMODIFIERS", hung.Modifiers().c_str()};

    const auto start = Clock::now();
    orx::TakeTheDesktopsTyping();

    EXPECT_LT(SecondsSince(start), 2.0) << "the start waited on the server";
    EXPECT_EQ(CharacterType(), "C.UTF-8");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C") << "numbers keep the program's locale";
}

TEST_F(DesktopTyping, ALocaleTheSystemLacksLeavesC)
{
    const Variable type{"LC_CTYPE", "xx_NOWHERE.UTF-8"};
    const Variable method{"XMODIFIERS", nullptr};

    orx::TakeTheDesktopsTyping();

    EXPECT_EQ(CharacterType(), "C");
}

} // namespace
