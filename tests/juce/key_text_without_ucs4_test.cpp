// A libX11 without KeySymToUcs4 still gives the framework its windows and their keys: only the characters beyond
// ASCII, which that function gives, are lost. The program links its own copy of the framework with the linker's
// --wrap=dlsym, so the framework's look-ups of libX11's functions come here and this one is refused.

#include "juce/spare_key.h"
#include "support/message_loop.h"
#include "support/x_errors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) break its headers.
#include <X11/keysym.h>

#include <atomic>
#include <cstring>

namespace
{

std::atomic<int> refusals{0};

} // namespace

extern "C" void* __real_dlsym(void* handle, const char* name);

extern "C" void* __wrap_dlsym(void* handle, const char* name)
{
    if (name != nullptr && std::strcmp(name, "KeySymToUcs4") == 0)
    {
        ++refusals;
        return nullptr;
    }
    return __real_dlsym(handle, name);
}

namespace
{

TEST(JuceKeyTextWithoutKeySymToUcs4, TheWindowAndItsAsciiKeysStay)
{
    kx4::testing::SpareKey key;
    if (!key.Usable())
        GTEST_SKIP() << "the X server has no test extension or no free keycode";

    juce::ScopedJuceInitialiser_GUI gui;
    kx4::testing::IgnoreXErrors();
    juce::TextEditor editor;
    ASSERT_TRUE(kx4::testing::ShowFocused(editor)) << "no window with the keyboard focus";
    EXPECT_GT(refusals.load(), 0) << "the framework did not look for KeySymToUcs4 through dlsym";

    // The letter beyond ASCII types nothing; the one after it comes as ever.
    key.Type(XK_adiaeresis);
    key.Type(XK_b);
    EXPECT_TRUE(kx4::testing::PumpUntil([&] { return editor.getText().isNotEmpty(); }, 3000));
    EXPECT_EQ(editor.getText(), "b");
}

} // namespace
