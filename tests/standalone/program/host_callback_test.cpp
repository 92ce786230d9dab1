// The host callback the engine is given, and the engine host's own answers to window-size requests.

#include "standalone_fixture.h"

#include "platform/vst2/vst2_opcodes.h"
#include "standalone/in_process_engine.h"
#include "support/screenshot.h"

#include <cstring>

namespace standalone_test
{
namespace
{

struct Listener : orx::vst::AudioMasterListener
{
    VstIntPtr answer = 0;
    int calls = 0;
    VstIntPtr audioMasterRequest(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) override
    {
        ++calls;
        return answer;
    }
};

TEST(StandaloneHostCallback, AnswersVersionProductStringAndNothingElse)
{
    AEffect effect{};
    EXPECT_EQ(orx::standaloneAudioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 2400); // while being built
    EXPECT_EQ(orx::standaloneAudioMaster(&effect, audioMasterVersion, 0, 0, nullptr, 0), 2400);

    char text[64];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(orx::standaloneAudioMaster(&effect, audioMasterGetProductString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "ORX Universal Host");
    EXPECT_EQ(text[19], 'x'); // 19 bytes with the terminating zero, nothing more
    EXPECT_EQ(orx::standaloneAudioMaster(&effect, audioMasterGetProductString, 0, 0, nullptr, 0), 0);

    for (VstInt32 opcode :
         {audioMasterGetVendorString, audioMasterCanDo, audioMasterSizeWindow, audioMasterVendorSpecific})
        EXPECT_EQ(orx::standaloneAudioMaster(&effect, opcode, 0, 0, nullptr, 0), 0) << opcode;

    // A listener in resvd1 is asked first: a non-zero answer is final, zero lets the callback answer.
    Listener listener;
    effect.resvd1 = reinterpret_cast<VstIntPtr>(static_cast<orx::vst::AudioMasterListener*>(&listener));
    EXPECT_EQ(orx::standaloneAudioMaster(&effect, audioMasterVersion, 0, 0, nullptr, 0), 2400);
    listener.answer = 7;
    EXPECT_EQ(orx::standaloneAudioMaster(&effect, audioMasterVersion, 0, 0, nullptr, 0), 7);
    EXPECT_EQ(listener.calls, 2);
}

// The host's own answers need no audio device: no JACK server either.
class StandaloneWindowRequests : public StandaloneFixture
{
protected:
    StandaloneWindowRequests() : StandaloneFixture(0), noAutostart("JACK_NO_START_SERVER", "1") {}

    ScopedEnvironment noAutostart;
};

TEST_F(StandaloneWindowRequests, SizeWindowResizesTheContentAndCanDoMatchesTheWholeText)
{
    MainContentComponent host(MainContentComponent::StatusBar::hidden); // no engine needed for the host's own answers
    EXPECT_EQ(host.audioMasterRequest(nullptr, audioMasterSizeWindow, 900, 600, nullptr, 0), 1);
    EXPECT_EQ(host.getWidth(), 900);
    EXPECT_EQ(host.getHeight(), 600 + host.getStatusBarHeight());

    const struct
    {
        const char* text;
        VstIntPtr expected;
    } cases[] = {{"sizeWindow", 1}, {"sizeWindowX", 0}, {"SizeWindow", 0}, {"size", 0}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(host.audioMasterRequest(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(c.text), 0), c.expected)
            << (c.text ? c.text : "null");
    EXPECT_EQ(host.audioMasterRequest(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 0);
}

// The delivered program has no status bar; switched on, it holds "Setup" and the CPU meter below the editor.
TEST_F(StandaloneWindowRequests, TheStatusBarWhenSwitchedOn)
{
    {
        MainContentComponent host(MainContentComponent::StatusBar::shown);
        EXPECT_EQ(host.getStatusBarHeight(), 25);
        EXPECT_EQ(orx::StandaloneInterface::ReservedBottomMargin().load(), 25);
        host.audioMasterRequest(nullptr, audioMasterSizeWindow, 320, 120, nullptr, 0);
        ASSERT_EQ(host.getNumChildComponents(), 2);
        EXPECT_EQ(host.getChildComponent(0)->getBounds(), juce::Rectangle<int>(10, 124, 60, 17));
        EXPECT_EQ(host.getChildComponent(1)->getBounds(), juce::Rectangle<int>(250, 125, 60, 17));
        kx4::testing::ShootComponent(host, "standalone/status_bar.png", 2.0f);
    }
    EXPECT_EQ(orx::StandaloneInterface::ReservedBottomMargin().load(), 0);
}

} // namespace
} // namespace standalone_test
