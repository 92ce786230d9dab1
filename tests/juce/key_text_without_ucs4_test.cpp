// A libX11 without KeySymToUcs4 still gives the framework its windows and their keys: only the characters beyond
// ASCII, which that function gives, are lost. The program links its own copy of the framework with the linker's
// --wrap=dlsym, so the framework's look-ups of libX11's functions come here and this one is refused.

#include "juce/spare_key.h"
#include "support/message_loop.h"
#include "support/x_errors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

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

/** Takes the keyboard focus and keeps the key presses it is given. */
class KeyRecorder final : public juce::Component
{
public:
    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.add(key);
        return true;
    }

    juce::Array<juce::KeyPress> keys;
};

TEST(JuceKeyTextWithoutKeySymToUcs4, TheWindowAndItsKeysStayWithoutTheirCharactersBeyondAscii)
{
    kx4::testing::SpareKey key;
    if (!key.Usable())
        GTEST_SKIP() << "the X server has no test extension or no free keycode";

    juce::ScopedJuceInitialiser_GUI gui;
    kx4::testing::IgnoreXErrors();
    KeyRecorder recorder;
    ASSERT_TRUE(kx4::testing::ShowFocused(recorder)) << "no window with the keyboard focus";
    EXPECT_GT(refusals.load(), 0) << "the framework did not look for KeySymToUcs4 through dlsym";

    // Each press is handled before the key is given its next keysym, which Xlib would apply to a press not yet read.
    key.Type(XK_adiaeresis);
    ASSERT_TRUE(kx4::testing::PumpUntil([&] { return recorder.keys.size() == 1; }, 3000)) << "ä was not pressed";
    EXPECT_EQ(recorder.keys[0].getTextCharacter(), 0) << "ä";
    key.Type(XK_b);
    ASSERT_TRUE(kx4::testing::PumpUntil([&] { return recorder.keys.size() == 2; }, 3000)) << "b was not pressed";
    EXPECT_EQ(recorder.keys[1].getTextCharacter(), 'b');
}

} // namespace
