// The host closes the editor, or the whole plug-in, while a modal dialog of the editor's scripts is open.
//
// The dialog's loop runs on the host's thread, inside the host's editor idle call. The plug-in gives the host idle
// time from that loop (audioMasterIdle); a host that services its own windows then may close the editor or the
// plug-in from there.
// The host here is the dlopen harness: it makes the idle calls itself, as a host's own loop does, and its answer to
// audioMasterIdle closes the editor, or the editor and the plug-in. (JUCE's hosting classes cannot be used for
// this: their answer to audioMasterIdle does not reach the host's own timers or windows.)

#include "platform/vst2/harness/vst2_plugin_harness.h"
#include "support/x_errors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace dialogs_host_test
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

class DialogClose : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    }

    void TearDown() override
    {
        unsetenv("ORX_LOAD_FROM_BUILD_DIRECTORY");
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    /** A real click on the window, then the host's idle calls, made directly, until the plug-in returns from one
        that held the thread (the dialog's loop) or `seconds` pass. */
    bool ClickAndIdle(juce::Point<int> centre, AEffect* effect, double seconds)
    {
        XTestFakeMotionEvent(display_, -1, centre.x, centre.y, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
        XFlush(display_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto before = std::chrono::steady_clock::now();
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
            if (std::chrono::steady_clock::now() - before > std::chrono::milliseconds(300))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    juce::ScopedJuceInitialiser_GUI juce_;
    Display* display_ = nullptr;
};

TEST_F(DialogClose, ClosingTheEditorEndsTheDialogAndTheInstanceLivesOn)
{
    using namespace kx4::vst2::testing;
    Vst2Library library(VOLTARIUM_KX4_VST_SYNTH_DIALOGS_TEST);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    Vst2Instance instance(library.entry());
    ASSERT_NE(instance.effect(), nullptr);
    instance.dispatch(effOpen);
    instance.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    instance.dispatch(effSetBlockSize, 0, kBlock);
    instance.dispatch(effMainsChanged, 0, 1);
    ERect* rect = nullptr;
    instance.dispatch(effEditGetRect, 0, 0, &rect);
    ASSERT_NE(rect, nullptr);
    juce::Component window;
    window.setBounds(60, 60, rect->right - rect->left, rect->bottom - rect->top);
    window.addToDesktop(0);
    window.setVisible(true);
    Pump(200);
    const auto openEditor = [&] {
        const bool opened = instance.dispatch(effEditOpen, 0, 0, window.getPeer()->getNativeHandle()) == 1;
        for (int i = 0; i < 60; ++i)
        {
            instance.dispatch(effEditIdle);
            Pump(20);
        }
        return opened;
    };
    ASSERT_TRUE(openEditor());

    const auto armed = std::chrono::steady_clock::now();
    bool closed = false;
    instance.host.idle = [&] {
        if (closed || std::chrono::steady_clock::now() - armed < std::chrono::milliseconds(800))
            return;
        closed = true;
        instance.dispatch(effEditClose); // from inside the dialog's loop
    };
    EXPECT_TRUE(ClickAndIdle(window.getScreenBounds().getCentre(), instance.effect(), 10.0))
        << "the click opened no dialog";
    EXPECT_TRUE(closed);
    instance.host.idle = nullptr;

    // The instance works on: it plays, and its editor opens again and closes as usual.
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[] = {left.data(), right.data()};
    instance.effect()->processReplacing(instance.effect(), nullptr, outputs, kBlock);
    EXPECT_TRUE(openEditor());
    instance.dispatch(effEditClose);
    instance.dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(instance.close(), 1);
}

TEST_F(DialogClose, ClosingThePlugInFromInsideTheDialogWaitsUntilTheLoopHasUnwound)
{
    using namespace kx4::vst2::testing;
    Vst2Library library(VOLTARIUM_KX4_VST_SYNTH_DIALOGS_TEST);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    auto instance = std::make_unique<Vst2Instance>(library.entry());
    ASSERT_NE(instance->effect(), nullptr);
    AEffect* const effect = instance->effect();
    instance->dispatch(effOpen);
    instance->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    instance->dispatch(effSetBlockSize, 0, kBlock);
    instance->dispatch(effMainsChanged, 0, 1);

    ERect* rect = nullptr;
    instance->dispatch(effEditGetRect, 0, 0, &rect);
    ASSERT_NE(rect, nullptr);
    juce::Component window;
    window.setBounds(60, 60, rect->right - rect->left, rect->bottom - rect->top);
    window.addToDesktop(0);
    window.setVisible(true);
    Pump(200);
    ASSERT_EQ(instance->dispatch(effEditOpen, 0, 0, window.getPeer()->getNativeHandle()), 1);
    for (int i = 0; i < 60; ++i)
    {
        instance->dispatch(effEditIdle);
        Pump(20);
    }

    // The host's answer to audioMasterIdle closes the editor and then the plug-in, once the dialog is up.
    const auto armed = std::chrono::steady_clock::now();
    bool closed = false;
    instance->host.idle = [&] {
        if (closed || std::chrono::steady_clock::now() - armed < std::chrono::milliseconds(800))
            return;
        closed = true;
        instance->dispatch(effEditClose);
        instance->dispatch(effMainsChanged, 0, 0);
        EXPECT_EQ(instance->close(), 1);
    };
    EXPECT_TRUE(ClickAndIdle(window.getScreenBounds().getCentre(), effect, 10.0)) << "the click opened no dialog";
    EXPECT_TRUE(closed);
    // The plug-in went when the idle call that held the dialog returned; its library unloads now.
    instance.reset();
    Pump(100);
}

} // namespace
} // namespace dialogs_host_test
