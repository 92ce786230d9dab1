// The product's editor as hosts open it: through JUCE's own VST2 hosting (a window the script paints, mouse and
// keys reaching the scripts, close and reopen, two instances at once) and through the plain dlopen harness for
// what JUCE's host never does (keys before the first open, closing the instance with its editor open).

#include "product_common/vst2_adapter/plugin_under_test.h"
#include "support/screenshot.h"
#include "support/x_errors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
// JUCE's VST host window looks for the plug-in's window with XQueryTree and never frees the list it gets.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}
#endif

namespace editor_host_test
{
namespace
{

using vst2_adapter_test::kSynthBuild;
using vst2_adapter_test::LoadedPlugIn;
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

/** A connection of the test's own to the X server, for looking at windows as a person would. */
class XConnection
{
public:
    XConnection() : display_(XOpenDisplay(nullptr)) {}
    ~XConnection()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* get() const { return display_; }

    /** The first child of `parent` of the given size, 0 when there is none. */
    Window ChildOfSize(Window parent, int width, int height) const
    {
        Window root = 0, parentOfParent = 0, found = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, parent, &root, &parentOfParent, &children, &count) != 0)
        {
            for (unsigned i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && attributes.width == width && attributes.height == height)
                    found = children[i];
            }
            XFree(children);
        }
        return found;
    }

    /** What the window shows now. */
    juce::Image Capture(Window window, int width, int height) const
    {
        juce::Image shot(juce::Image::RGB, width, height, true);
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return shot;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                shot.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(0xFF000000u | XGetPixel(image, x, y))));
        XDestroyImage(image);
        return shot;
    }

    /** A left click at (x, y) of the window, as the server would deliver it. */
    void Click(Window window, int x, int y) const
    {
        for (const int type : {ButtonPress, ButtonRelease})
        {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = display_;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(display_);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            XSendEvent(display_, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XFlush(display_);
    }

private:
    Display* display_;
};

int DistinctColours(const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.insert(image.getPixelAt(x, y).getARGB());
    return static_cast<int>(colours.size());
}

AEffect* EffectOf(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVSTClient(const VSTClient& client) override { effect = client.getAEffectPtr(); }
        AEffect* effect = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.effect;
}

VstIntPtr KeyDown(AEffect* effect, VstInt32 character, VstIntPtr virtualKey)
{
    return effect->dispatcher(effect, effEditKeyDown, character, virtualKey, nullptr, 0.0f);
}

/** The editor rectangle's width and height. */
std::pair<int, int> EditorSize(AEffect* effect)
{
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    return rect != nullptr ? std::pair<int, int>{rect->right - rect->left, rect->bottom - rect->top}
                           : std::pair<int, int>{0, 0};
}

/** Runs the host's message loop (which idles open editors) until `done` or about three seconds. */
bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 100; ++i)
    {
        if (done())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    }
    return done();
}

void Pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

class PlugInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        voltarium::testing::IgnoreXErrors();
        if (x_.get() == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    }

    static std::unique_ptr<juce::AudioPluginInstance> Load()
    {
        juce::VSTPluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, kSynthBuild.library);
        if (types.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        if (instance != nullptr)
            instance->prepareToPlay(kRate, kBlock);
        return instance;
    }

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
    XConnection x_;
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
    voltarium::testing::SaveScreenshot(opened, "editor/plugin_editor_opened.png");

    // A click in the top bar's slider reaches the scripts, which move its thumb.
    EXPECT_EQ(KeyDown(effect, 0, kEscape), 0); // no panel open: the host's key
    const auto click = InTheSlider(width);
    const auto thumb = SliderThumb(width);
    x_.Click(window, click.x, click.y);
    EXPECT_TRUE(PumpUntil([&] {
        return x_.Capture(window, width, height).getPixelAt(thumb.x, thumb.y) != opened.getPixelAt(thumb.x, thumb.y);
    })) << "the click went astray";
    voltarium::testing::SaveScreenshot(x_.Capture(window, width, height), "editor/plugin_editor_clicked.png");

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
    voltarium::testing::SaveScreenshot(reopened, "editor/plugin_editor_reopened.png");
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
    x_.Click(secondWindow, click.x, click.y);
    EXPECT_TRUE(PumpUntil([&] {
        return x_.Capture(secondWindow, width, height).getPixelAt(thumb.x, thumb.y) !=
               firstBefore.getPixelAt(thumb.x, thumb.y);
    }));
    EXPECT_EQ(x_.Capture(firstWindow, width, height).getPixelAt(thumb.x, thumb.y),
              firstBefore.getPixelAt(thumb.x, thumb.y))
        << "the click reached the other instance's scripts";
    Pump(200);
    voltarium::testing::SaveScreenshot(x_.Capture(secondWindow, width, height), "editor/plugin_editor_second.png");
    firstEditor.reset();
    // The second stays alive and responsive when the first closes.
    EXPECT_EQ(KeyDown(secondEffect, 0, kEscape), 0);
    secondEditor.reset();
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
