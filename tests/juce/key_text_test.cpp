// A key pressed in a framework window leaves the process's locale alone and still gives its character: in a
// plug-in the process is the host's, whose other threads read the locale while a key is handled. The program
// exports its own setlocale, which the framework library and Xlib then call, and counts the calls that set a
// locale. The process runs in "C", where Xlib would write a letter beyond ASCII in a charset other than UTF-8.

#include "support/message_loop.h"
#include "support/x_errors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <atomic>
#include <clocale>
#include <string>
#include <vector>

namespace
{

std::atomic<int> localesSet{0};

} // namespace

extern "C" __attribute__((visibility("default"))) char* setlocale(int category, const char* locale) noexcept
{
    using Real = char* (*)(int, const char*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setlocale"));
    if (locale != nullptr)
        ++localesSet;
    return real(category, locale);
}

namespace
{

using kx4::testing::Pump;
using kx4::testing::PumpUntil;

/** The test's own connection, with one keysym the server's keymap lacks put on a keycode that has none; the keycode
    is emptied again when it goes. */
class SpareKey
{
public:
    explicit SpareKey(KeySym symbol) : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(display_, &first, &last);
        KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
        for (int code = last; code >= first && code_ == 0; --code)
        {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - first) * perCode + i] == NoSymbol;
            if (empty)
                code_ = static_cast<KeyCode>(code);
        }
        XFree(map);
        if (code_ != 0)
            Map(symbol);
    }
    ~SpareKey()
    {
        if (code_ != 0)
            Map(NoSymbol);
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    SpareKey(const SpareKey&) = delete;
    SpareKey& operator=(const SpareKey&) = delete;

    bool Usable() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return code_ != 0 && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    void Press() const
    {
        XTestFakeKeyEvent(display_, code_, True, CurrentTime);
        XTestFakeKeyEvent(display_, code_, False, CurrentTime);
        XSync(display_, False);
    }

private:
    void Map(KeySym symbol)
    {
        XChangeKeyboardMapping(display_, code_, 1, &symbol, 1);
        XSync(display_, False);
    }

    Display* display_;
    KeyCode code_ = 0;
};

TEST(JuceKeyText, AKeyBeyondAsciiGivesItsCharacterAndNoLocaleIsSet)
{
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    ASSERT_EQ(dlsym(RTLD_DEFAULT, "setlocale"), reinterpret_cast<void*>(&::setlocale));

    juce::ScopedJuceInitialiser_GUI gui;
    kx4::testing::IgnoreXErrors();
    juce::TextEditor editor;
    editor.setSize(300, 40);
    editor.addToDesktop(0);
    editor.setVisible(true);
    ASSERT_TRUE(PumpUntil([&] {
        editor.toFront(true);
        editor.grabKeyboardFocus();
        return editor.getPeer() != nullptr && editor.getPeer()->isFocused() && editor.hasKeyboardFocus(false);
    }));

    struct Case
    {
        KeySym symbol;
        juce::juce_wchar character;
    };
    const std::vector<Case> cases = {
        {XK_adiaeresis, 0x00E4}, // ä, Latin-1
        {XK_Cyrillic_a, 0x0430}, // а, which Latin-1 has not
        {XK_b, 'b'},             // ASCII as before
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(XKeysymToString(c.symbol));
        SpareKey key(c.symbol);
        if (!key.Usable())
            GTEST_SKIP() << "the X server has no test extension or no free keycode";
        Pump(200); // the framework's connection takes in the new keymap
        editor.clear();
        localesSet = 0;
        key.Press();
        EXPECT_TRUE(PumpUntil([&] { return editor.getText().isNotEmpty(); }, 3000));
        EXPECT_EQ(localesSet.load(), 0) << "a key press set the process's locale";
        EXPECT_EQ(editor.getText(), juce::String::charToString(c.character)) << editor.getText().toStdString();
    }
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

} // namespace
