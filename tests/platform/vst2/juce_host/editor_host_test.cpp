// JUCE's VST hosting opens the test synth's editor in a host window (needs a display: Xvfb under the test command).

#include "platform/vst2/juce_host/juce_vst2_host.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace kx4::vst2::testing
{
namespace
{

// Xlib's default handler ends the process on the first error, even a harmless one from a window that went away.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

/** The child windows of `parent` with the given size. */
int childWindowsOfSize(unsigned long parent, unsigned width, unsigned height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return 0;
    }
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int matches = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                static_cast<unsigned>(attributes.width) == width && static_cast<unsigned>(attributes.height) == height)
            {
                ++matches;
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return matches;
}

TEST(EditorInJuceHost, OpensInsideTheHostWindowAndRunsItsTimer)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    }
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        GTEST_SKIP() << "DISPLAY is set but no display answers";
    }

    juce::String error;
    auto synth = loadTestSynth(error);
    ASSERT_NE(synth, nullptr) << error;
    std::unique_ptr<juce::AudioProcessorEditor> editor(synth->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);

    // The host idles the editor from its own message loop; only that drives the plug-in's timer now.
    auto* messageManager = juce::MessageManager::getInstance();
    for (int i = 0; i < 100 && probe(*synth, test::kTimerTicks) < 5; ++i)
    {
        messageManager->runDispatchLoopUntil(30);
    }
    EXPECT_GE(probe(*synth, test::kTimerTicks), 5);

    ASSERT_NE(editor->getPeer(), nullptr);
    const auto hostWindow = reinterpret_cast<unsigned long>(editor->getPeer()->getNativeHandle());
    EXPECT_EQ(childWindowsOfSize(hostWindow, test::kTestSynthEditorWidth, test::kTestSynthEditorHeight), 1);

    // Closing the editor gives the plug-in's loop back to its own thread.
    editor.reset();
    const auto before = probe(*synth, test::kMessagesDispatched);
    EXPECT_EQ(probe(*synth, test::kPostMessage), 1);
    EXPECT_GE(waitForProbe(*synth, test::kMessagesDispatched, before + 1), before + 1);
}

} // namespace
} // namespace kx4::vst2::testing
