// The product's editor as hosts open it: through JUCE's own VST2 hosting (a window the script paints, mouse and
// keys reaching the scripts, close and reopen, two instances at once) and through the plain dlopen harness for
// what JUCE's host never does (keys before the first open, closing the instance with its editor open).

#include "live_heap.h"
#include "product_common/vst2_adapter/juce_hosted_plugin.h"
#include "support/message_loop.h"
#include "support/screenshot.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace editor_host_test
{
namespace
{

using kx4::testing::DistinctColours;
using kx4::testing::Pump;
using kx4::testing::PumpUntil;
using kx4::testing::XDesktop;
using vst2_adapter_test::EditorSize;
using vst2_adapter_test::EffectOf;
using vst2_adapter_test::kSynthBuild;
using vst2_adapter_test::LoadedPlugIn;
using vst2_adapter_test::LoadWithJuce;
using vst2_adapter_test::ScopedScriptsFromSourceTree;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr VstIntPtr kEscape = 6;

/** In the top bar's cable opacity slider, left of its thumb (which starts at the right end). */
juce::Point<int> InTheSlider(int width)
{
    return {width - 100, 20};
}

/** Where the slider's thumb starts. */
juce::Point<int> SliderThumb(int width)
{
    return {width - 12, 20};
}

VstIntPtr KeyDown(AEffect* effect, VstInt32 character, VstIntPtr virtualKey)
{
    return effect->dispatcher(effect, effEditKeyDown, character, virtualKey, nullptr, 0.0f);
}

class PlugInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (x_.get() == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    }

    static std::unique_ptr<juce::AudioPluginInstance> Load() { return LoadWithJuce(kSynthBuild, kRate, kBlock); }

    /** JUCE's host window for the instance's editor, on the desktop. */
    static std::unique_ptr<juce::AudioProcessorEditor> OpenEditor(juce::AudioPluginInstance& instance, int x)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->setTopLeftPosition(x, 0);
            editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible(true);
        }
        return editor;
    }

    static Window HostWindowOf(juce::AudioProcessorEditor& editor)
    {
        return editor.getPeer() != nullptr ? reinterpret_cast<Window>(editor.getPeer()->getNativeHandle()) : 0;
    }

    ScopedScriptsFromSourceTree scripts_;
    juce::ScopedJuceInitialiser_GUI juce_;
    XDesktop x_;
};

TEST_F(PlugInEditor, OpensInTheHostWindowPaintsHearsMouseAndKeysAndReopens)
{
    auto synth = Load();
    ASSERT_NE(synth, nullptr);
    AEffect* effect = EffectOf(*synth);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->flags & effFlagsHasEditor, 0);
    const auto [width, height] = EditorSize(effect);
    ASSERT_GT(width, 0);

    auto editor = OpenEditor(*synth, 0);
    ASSERT_NE(editor, nullptr);
    Window window = 0;
    ASSERT_TRUE(PumpUntil([&] { return (window = x_.ChildOfSize(HostWindowOf(*editor), width, height)) != 0; }));
    juce::Image opened;
    EXPECT_TRUE(PumpUntil([&] { return DistinctColours(opened = x_.Capture(window, width, height)) > 3; }))
        << "the scripts painted no picture";
    opened = kx4::testing::SettledPicture([&] { return x_.Capture(window, width, height); });
    kx4::testing::SaveScreenshot(opened, "editor/plugin_editor_opened.png");

    // A click in the top bar's slider reaches the scripts, which move its thumb.
    EXPECT_EQ(KeyDown(effect, 0, kEscape), 0); // no panel open: the host's key
    // The keys that play the standalone's keyboard, and the letters of its desktop keys, are the host's too.
    for (const char key : {'z', 'q', 's', 'y'})
        EXPECT_EQ(KeyDown(effect, key, 0), 0) << key;
    const auto click = InTheSlider(width);
    const auto thumb = SliderThumb(width);
    x_.Click(window, click);
    EXPECT_TRUE(PumpUntil([&] {
        return x_.Capture(window, width, height).getPixelAt(thumb.x, thumb.y) != opened.getPixelAt(thumb.x, thumb.y);
    })) << "the click went astray";
    kx4::testing::SaveScreenshot(x_.Capture(window, width, height), "editor/plugin_editor_clicked.png");

    // Closing takes the editor out of the host's window; reopening brings back the same scripts' editor, which
    // paints the whole window again as the click left it.
    editor.reset();
    Pump(100);
    EXPECT_EQ(synth->getActiveEditor(), nullptr);
    editor = OpenEditor(*synth, 0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return (window = x_.ChildOfSize(HostWindowOf(*editor), width, height)) != 0; }));
    juce::Image reopened;
    EXPECT_TRUE(PumpUntil([&] {
        reopened = x_.Capture(window, width, height);
        return DistinctColours(reopened) > 3 &&
               reopened.getPixelAt(thumb.x, thumb.y) != opened.getPixelAt(thumb.x, thumb.y);
    })) << "the reopened editor lost the slider's place";
    kx4::testing::SaveScreenshot(reopened, "editor/plugin_editor_reopened.png");
    editor.reset();
    synth->releaseResources();
}

TEST_F(PlugInEditor, TwoInstancesShowTheirEditorsAtOnceEachOnItsOwnState)
{
    auto first = Load();
    auto second = Load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    AEffect* firstEffect = EffectOf(*first);
    AEffect* secondEffect = EffectOf(*second);
    const auto [width, height] = EditorSize(firstEffect);

    auto firstEditor = OpenEditor(*first, 0);
    auto secondEditor = OpenEditor(*second, 60);
    Window firstWindow = 0;
    Window secondWindow = 0;
    ASSERT_TRUE(PumpUntil([&] {
        firstWindow = x_.ChildOfSize(HostWindowOf(*firstEditor), width, height);
        secondWindow = x_.ChildOfSize(HostWindowOf(*secondEditor), width, height);
        return firstWindow != 0 && secondWindow != 0;
    }));

    const juce::Image firstBefore = x_.Capture(firstWindow, width, height);
    const auto click = InTheSlider(width);
    const auto thumb = SliderThumb(width);
    x_.Click(secondWindow, click);
    EXPECT_TRUE(PumpUntil([&] {
        return x_.Capture(secondWindow, width, height).getPixelAt(thumb.x, thumb.y) !=
               firstBefore.getPixelAt(thumb.x, thumb.y);
    }));
    EXPECT_EQ(x_.Capture(firstWindow, width, height).getPixelAt(thumb.x, thumb.y),
              firstBefore.getPixelAt(thumb.x, thumb.y))
        << "the click reached the other instance's scripts";
    Pump(200);
    kx4::testing::SaveScreenshot(x_.Capture(secondWindow, width, height), "editor/plugin_editor_second.png");
    firstEditor.reset();
    // The second stays alive and responsive when the first closes.
    EXPECT_EQ(KeyDown(secondEffect, 0, kEscape), 0);
    secondEditor.reset();
}

// A host opens and closes an instance's editor many times in a session: each close gives back what the open took.
TEST_F(PlugInEditor, OpeningAndClosingFiftyTimesKeepsTheHeapFlat)
{
#if !defined(VOLTARIUM_TEST_LIVE_HEAP)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books (LeakSanitizer covers this there)";
#else
    constexpr int kCycles = 50;
    // Xlib's own blocks are left out (see LeaveOutXlib). What is left moves by a few KB with what the scripts'
    // state and the message threads hold at the moment of reading; one script-made viewport kept per open (about
    // 2 KB) would add 100 KB.
    constexpr long kAllowedGrowth = 8 * 1024;
    LeaveOutXlib();
    auto synth = Load();
    ASSERT_NE(synth, nullptr);
    const auto [width, height] = EditorSize(EffectOf(*synth));
    ASSERT_GT(width, 0);

    std::vector<long> afterClose;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        auto editor = OpenEditor(*synth, 0);
        ASSERT_NE(editor, nullptr);
        Window window = 0;
        ASSERT_TRUE(PumpUntil([&] { return (window = x_.ChildOfSize(HostWindowOf(*editor), width, height)) != 0; }));
        ASSERT_TRUE(PumpUntil([&] { return DistinctColours(x_.Capture(window, width, height)) > 3; }))
            << "open " << cycle + 1 << " painted nothing";
        editor.reset();
        ASSERT_EQ(synth->getActiveEditor(), nullptr);
        // The host's loop takes the close's window events, as it does between a close and the next open.
        Pump(20);
        afterClose.push_back(LiveHeapBytes());
    }
    const long grown = afterClose.back() - afterClose.front();
    std::printf("heap after the first close %ld, after the last %ld: %+ld bytes, %+ld a cycle\n", afterClose.front(),
                afterClose.back(), grown, grown / (kCycles - 1));
    EXPECT_LT(grown, kAllowedGrowth) << "bytes kept over " << kCycles - 1 << " opens and closes";
    synth->releaseResources();
#endif
}

/** A plain X window standing in for a host's editor window. */
class RawHostWindow
{
public:
    explicit RawHostWindow(Display* display) : display_(display)
    {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1300, 900, 0, 0, 0);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~RawHostWindow()
    {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    RawHostWindow(const RawHostWindow&) = delete;
    RawHostWindow& operator=(const RawHostWindow&) = delete;

    void* handle() const { return reinterpret_cast<void*>(window_); }

private:
    Display* display_;
    Window window_;
};

TEST_F(PlugInEditor, ThroughTheHarnessKeysNeedAnOpenedEditorAndClosingWithItOpenIsClean)
{
    RawHostWindow window(x_.get());
    LoadedPlugIn plugIn(kSynthBuild);
    ASSERT_TRUE(plugIn.ok());
    auto& instance = *plugIn.instance;
    EXPECT_EQ(instance.dispatch(effEditKeyDown, 0, kEscape), 0); // never opened

    ASSERT_EQ(instance.dispatch(effEditOpen, 0, 0, window.handle()), 1);
    for (int i = 0; i < 20; ++i)
    {
        instance.dispatch(effEditIdle);
        juce::Thread::sleep(10);
    }
    EXPECT_EQ(instance.dispatch(effEditKeyDown, -5, 0), 0); // a negative character
    EXPECT_EQ(instance.dispatch(effEditKeyDown, 0, 0), 0);  // neither character nor key, and no key held
    instance.dispatch(effEditClose);
    ASSERT_EQ(instance.dispatch(effEditOpen, 0, 0, window.handle()), 1);
    instance.dispatch(effEditIdle);
    // effClose with the editor open: the instance tears it down itself.
    plugIn.instance.reset();
}

} // namespace
} // namespace editor_host_test
