// The editor given its size by a host, and a zoom chosen in the editor asking the host for a size: the editor
// window host laying the scripts' component out anew, and the VST2 adapter's editor between the two.

#include "editor_fixture.h"

#include "product_common/vst2_adapter/own_shell_protocol.h"
#include "product_common/vst2_adapter/platform2_vst_plugin.h"
#include "product_common/vst2_adapter/platform2_vst_plugin_editor.h"
#include "support/message_loop.h"
#include "support/screenshot.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// Xlib after JUCE: its macros (None, Bool, Status) would break JUCE's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace editor_test
{
namespace
{

OrxGUIImp* MakeEditorHost(orx::PlugInKernel& kernel, void* parent, int width, int height, float scale)
{
    orx::ScopedMutexLock lock(kernel.GetLuaLock());
    return CreateOrxGUIImp(kernel.GetSupportScriptPath(), kernel.GetHostText(), kernel.GetLuaState(),
                           kernel.GetLuaLock(), width, height, scale, 1, parent);
}

/** Records the sizes the scripts hear of; the product's own layout stays out of the way. */
void HearSizes(orx::PlugInKernel& kernel)
{
    RunLua(kernel, R"(
        heard = ''
        callbacks.windowSizeChanged = function(w, h) heard = heard .. w .. 'x' .. h .. ';' end
        callbacks.getMinimumWindowSize = function() return 300, 250 end)");
}

/** Resizes a native window from another X connection, as an LV2 host's embedding resizes the editor's window. */
void ResizeNativeWindow(void* window, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XResizeWindow(display, reinterpret_cast<::Window>(window), static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(display, False);
    XCloseDisplay(display);
}

/** Whether the server shows the native window, at the given size. */
bool ShownAtSize(void* window, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XWindowAttributes attributes{};
    const bool shown = XGetWindowAttributes(display, reinterpret_cast<::Window>(window), &attributes) != 0 &&
                       attributes.map_state == IsViewable && attributes.width == width && attributes.height == height;
    XCloseDisplay(display);
    return shown;
}

/** The least size in the native window's size hints; (0, 0) when they name none. */
std::pair<int, int> MinimumSizeHint(void* window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {0, 0};
    XSizeHints hints{};
    long supplied = 0;
    std::pair<int, int> least{0, 0};
    if (XGetWMNormalHints(display, reinterpret_cast<::Window>(window), &hints, &supplied) != 0 &&
        (hints.flags & PMinSize) != 0)
        least = {hints.min_width, hints.min_height};
    XCloseDisplay(display);
    return least;
}

TEST_F(EditorTest, AHostGivenSizeLaysTheScriptsComponentOutAnewAtItsScale)
{
    Instance instance;
    HostWindow window;
    OrxGUIImp* host = MakeEditorHost(*instance.kernel, window.NativeHandle(), 400, 300, 1.5f);
    HearSizes(*instance.kernel);
    auto& component = *host->GetEditorComponent();

    const struct
    {
        int width, height;      // the host's window, framework pixels
        int logicalW, logicalH; // the scripts' component
    } cases[] = {
        {900, 600, 600, 400},
        {901, 601, 601, 401}, // a part pixel is covered, never left blank
        {300, 300, 300, 250}, // never below the scripts' smallest size: the host's window cuts it off
    };
    for (const auto& c : cases)
    {
        OrxGUIImp::SetHostSize(host, c.width, c.height);
        EXPECT_EQ(host->GetWrapper()->getBounds(), juce::Rectangle<int>(0, 0, c.width, c.height)) << c.width;
        EXPECT_EQ(component.getWidth(), c.logicalW) << c.width;
        EXPECT_EQ(component.getHeight(), c.logicalH) << c.width;
        EXPECT_EQ(component.GetScaleFactor(), 1.5f);
    }
    EXPECT_EQ(Evaluate(*instance.kernel, "heard"), "600x400;601x401;300x250;");

    // A zoom chosen in the editor: the window takes the component's new scaled size.
    OrxGUIImp::SetHostSize(host, 900, 600);
    component.SetScaleFactor(1.0f);
    EXPECT_EQ(host->GetWrapper()->getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
    ReleaseOrxGUIImp(host);
}

TEST_F(EditorTest, AWindowResizedFromOutsideLaysTheScriptsComponentOutAnew)
{
    Instance instance;
    HostWindow window;
    window.setSize(1000, 700);
    OrxGUIImp* host = MakeEditorHost(*instance.kernel, window.NativeHandle(), 400, 300, 2.0f);
    const juce::Point<int> smallest = OrxGUIImp::MinimumLogicalSize(*host->GetEditorComponent()); // the product's
    HearSizes(*instance.kernel);
    void* native = host->GetWrapper()->getPeer()->getNativeHandle();
    // A host resizes the editor it shows: once the framework has placed its window.
    ASSERT_TRUE(kx4::testing::PumpUntil([&] { return ShownAtSize(native, 800, 600); })) << "the editor never showed";
    // An LV2 host's embedding reads the least size it may give the editor from the window's size hints.
    EXPECT_EQ(MinimumSizeHint(native), std::make_pair(smallest.x * 2, smallest.y * 2));
    std::string widths;
    host->GetWrapper()->onSizeChanged = [&] { widths += std::to_string(host->GetWrapper()->getWidth()) + ' '; };
    ResizeNativeWindow(native, 1000, 640);
    ASSERT_TRUE(kx4::testing::PumpUntil([&] { return host->GetWrapper()->getWidth() == 1000; }))
        << "the window's new size never reached the editor; its widths: " << widths << "; the server's 1000 x 640: "
        << ShownAtSize(native, 1000, 640) << ", 800 x 600: " << ShownAtSize(native, 800, 600);
    EXPECT_EQ(host->GetWrapper()->getHeight(), 640);
    EXPECT_EQ(host->GetEditorComponent()->getWidth(), 500);
    EXPECT_EQ(host->GetEditorComponent()->getHeight(), 320);
    EXPECT_EQ(Evaluate(*instance.kernel, "heard"), "500x320;");
    EXPECT_EQ(MinimumSizeHint(native), std::make_pair(600, 500)); // the scripts' smallest, 300 × 250, at scale 2
    // An LV2 host reads the window's size hints: a resizable window publishes no fixed size.
    EXPECT_NE(host->GetWrapper()->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsResizable, 0);
    ReleaseOrxGUIImp(host);
}

// ---- The VST2 adapter's editor -------------------------------------------------------------------------------

/** A VST2 host that records its size requests and resizes its window as asked, when it says it can. */
struct ResizingHost
{
    bool canSizeWindow = true;
    std::vector<std::pair<int, int>> asked;
    HostWindow* window = nullptr;
};
ResizingHost* currentHost = nullptr;

VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterCanDo:
        return currentHost->canSizeWindow && ptr != nullptr && std::strcmp(static_cast<char*>(ptr), "sizeWindow") == 0;
    case audioMasterSizeWindow:
        currentHost->asked.emplace_back(index, static_cast<int>(value));
        currentHost->window->setSize(index, static_cast<int>(value));
        return 1;
    default:
        return 0;
    }
}

class Vst2EditorSize : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (IsSkipped())
            return;
        setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
        window_ = std::make_unique<HostWindow>(); // after the X error handler is in place
        currentHost = &host_;
        host_.window = window_.get();
        plugIn_ = std::make_unique<Platform2VSTPlugIn>(&HostCallback);
        effect_ = plugIn_->getAeffect();
    }
    void TearDown() override
    {
        if (plugIn_ != nullptr)
        {
            Dispatch(effEditClose);
            plugIn_.reset();
        }
        window_.reset();
        currentHost = nullptr;
        unsetenv("ORX_LOAD_FROM_BUILD_DIRECTORY");
    }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, 0.0f);
    }
    std::pair<int, int> Reported()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
        return rect != nullptr ? std::make_pair(rect->right - rect->left, rect->bottom - rect->top)
                               : std::make_pair(0, 0);
    }
    /** Opens the editor in the host's window, sized as reported. */
    void Open()
    {
        const auto [width, height] = Reported();
        window_->setSize(width, height);
        ASSERT_EQ(Dispatch(effEditOpen, 0, 0, window_->NativeHandle()), 1);
        editor_ = dynamic_cast<Platform2VSTPlugInEditor*>(plugIn_->getEditor());
        ASSERT_NE(editor_, nullptr);
        Pump();
    }
    orx::PlugInKernel& Kernel() { return *editor_->GetGUIKernel()->GetKernel(); }
    orx::LuaComponent& Component() { return *editor_->GetGUIKernel()->GetEditorWindowHost()->GetEditorComponent(); }

    ResizingHost host_;
    std::unique_ptr<HostWindow> window_;
    std::unique_ptr<Platform2VSTPlugIn> plugIn_;
    AEffect* effect_ = nullptr;
    Platform2VSTPlugInEditor* editor_ = nullptr;
};

TEST_F(Vst2EditorSize, AZoomChosenInTheEditorAsksTheHostAndTheReportFollows)
{
    Open();
    const auto [width, height] = Reported();
    RunLua(Kernel(), R"(
        local w, h = platformGUI.getCanonicalWindowSize()
        platformGUI.setScaling(1.5)
        resized = host.resizeWindow(math.floor(w * 1.5 + 0.5), math.floor(h * 1.5 + 0.5)))");
    EXPECT_EQ(Evaluate(Kernel(), "resized"), "true");
    const std::pair<int, int> zoomed{static_cast<int>(width * 1.5 + 0.5), static_cast<int>(height * 1.5 + 0.5)};
    ASSERT_EQ(host_.asked.size(), 1u);
    EXPECT_EQ(host_.asked[0], zoomed);
    EXPECT_EQ(Reported(), zoomed);
    Pump();
    kx4::testing::ShootComponent(*editor_->GetGUIKernel()->GetEditorWindowHost()->GetWrapper(),
                                 "editor/vst2_editor_zoomed_150.png", 1.0f);
}

TEST_F(Vst2EditorSize, AHostThatCannotResizeIsNotAskedAndKeepsItsSize)
{
    host_.canSizeWindow = false;
    Open();
    const auto before = Reported();
    RunLua(Kernel(), "resized = host.resizeWindow(1800, 1200)");
    EXPECT_EQ(Evaluate(Kernel(), "resized"), "false");
    EXPECT_TRUE(host_.asked.empty());
    EXPECT_EQ(Reported(), before);
}

TEST_F(Vst2EditorSize, AHostResizingItsWindowIsFollowedAtTheNextIdle)
{
    Open();
    HearSizes(Kernel());
    const float scale = Component().GetScaleFactor();
    window_->setSize(1000, 640); // as the user drags the host's window bigger
    ASSERT_TRUE(kx4::testing::PumpUntil([&] {
        Dispatch(effEditIdle);
        return Reported() == std::make_pair(1000, 640);
    }));
    EXPECT_EQ(Component().getWidth(), static_cast<int>(std::ceil(1000 / scale - 0.01f)));
    EXPECT_EQ(editor_->GetGUIKernel()->GetEditorWindowHost()->GetWrapper()->getWidth(), 1000);
    EXPECT_TRUE(host_.asked.empty()); // the host's own size is never asked back

    // The shells' request: the same, at once.
    orx::vst2_protocol::EditorSize size{900, 500};
    EXPECT_EQ(Dispatch(effVendorSpecific, orx::vst2_protocol::kEditorHostSize, 0, &size), 1);
    EXPECT_EQ(Reported(), std::make_pair(900, 500));
    orx::vst2_protocol::EditorSize smallest{};
    EXPECT_EQ(Dispatch(effVendorSpecific, orx::vst2_protocol::kEditorMinimumSize, 0, &smallest), 1);
    EXPECT_EQ(smallest.width, static_cast<int>(300 * scale + 0.5f));
    EXPECT_EQ(smallest.height, static_cast<int>(250 * scale + 0.5f));
}

TEST_F(Vst2EditorSize, ClosedTheReportIsTheSizeAndZoomTheScriptsAskForNow)
{
    Open();
    Dispatch(effEditClose);
    RunLua(Kernel(), R"(
        callbacks.getInitialWindowSize = function() return 700, 500 end
        callbacks.getScaleFactor = function() return 1.25 end)"); // as a restored state would
    EXPECT_EQ(Reported(), std::make_pair(875, 625));
    Open();
    EXPECT_EQ(Component().GetScaleFactor(), 1.25f);
    EXPECT_EQ(Component().getWidth(), 700);
    EXPECT_EQ(Reported(), std::make_pair(875, 625));
}

} // namespace
} // namespace editor_test
