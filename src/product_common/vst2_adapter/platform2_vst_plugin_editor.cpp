#include "product_common/vst2_adapter/platform2_vst_plugin_editor.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/standalone_flag.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/editor/orx_gui_imp.h"
#include "product_common/kernel/plug_in_gui_kernel.h"
#include "product_common/vst2_adapter/gui_scale.h"
#include "product_common/vst2_adapter/platform2_vst_plugin.h"
#include "platform/os/os_log.h"

namespace
{

/** How long teardown waits for a script's modal loop to unwind before it gives up on the editor. */
constexpr auto kDeferredReleaseTimeout = std::chrono::seconds(2);
/** How often a nested loop gives the host idle time, and how long idle() must have run before it counts as one. */
constexpr int kHostIdlePeriodMs = 20;
constexpr double kNestedLoopAfterMs = 40.0;

VstInt16 ScaledSide(int side, float scale, float guiScale)
{
    return static_cast<VstInt16>(static_cast<int>(static_cast<float>(side) * scale * guiScale + 0.5f));
}

/** The character of the first of the keys a host may send without a code that is held down; 0 when none is. */
VstInt32 HeldCharacterKey()
{
    for (const char character : {'.', '-', '+', ',', ' '})
    {
        if (juce::KeyPress::isKeyCurrentlyDown(character))
            return character;
    }
    return 0;
}

} // namespace

class Platform2VSTPlugInEditor::HostIdleTimer final : public juce::Timer
{
public:
    explicit HostIdleTimer(Platform2VSTPlugInEditor& editor) : editor_(editor) { startTimer(kHostIdlePeriodMs); }
    ~HostIdleTimer() override { stopTimer(); }

    void timerCallback() override
    {
        if (editor_.inIdle_ &&
            juce::Time::getMillisecondCounterHiRes() - editor_.idleEnteredMs_ > kNestedLoopAfterMs)
            editor_.hostInstance_->masterIdle();
    }

private:
    Platform2VSTPlugInEditor& editor_;
};

Platform2VSTPlugInEditor::Platform2VSTPlugInEditor(Platform2VSTPlugIn* effect, orx::PlugInKernel* kernel, int width,
                                                   int height, float scale, float guiScale)
    : AEffEditor(effect), guiKernel_(CreatePlugInGUIKernel(kernel)), hostInstance_(effect), width_(width),
      height_(height), scale_(scale)
{
    rect_.bottom = ScaledSide(height, scale, guiScale);
    rect_.right = ScaledSide(width, scale, guiScale);
}

Platform2VSTPlugInEditor::~Platform2VSTPlugInEditor()
{
    hostIdleTimer_.reset();
    // The editor's components are torn down on this thread, so it must be JUCE's message thread meanwhile.
    if (messageLoop_ == nullptr)
        messageLoop_ = std::make_unique<kx4::vst2::HostDrivenMessageLoop>();
    if (systemWindow != nullptr)
    {
        guiKernel_->CloseEditor();
        systemWindow = nullptr;
    }
    parentWatch_.reset();
    if (OrxGUIImp* host = guiKernel_->GetEditorWindowHost())
        host->GetWrapper()->onSizeChanged = nullptr; // a deferred release may outlive this object
    DeletePlugInGUIKernel(guiKernel_);
    // A script's modal loop may have deferred the editor's release; the Lua state must outlive it.
    const auto deadline = std::chrono::steady_clock::now() + kDeferredReleaseTimeout;
    while (GetPendingOrxGUIImpReleases() > 0 && std::chrono::steady_clock::now() < deadline)
    {
        messageLoop_->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    messageLoop_.reset();
}

bool Platform2VSTPlugInEditor::getRect(ERect** rect)
{
    if (systemWindow == nullptr)
        UpdateRectangle();
    *rect = &rect_;
    return true;
}

void Platform2VSTPlugInEditor::UpdateRectangle()
{
    const float guiScale = orx::vst2_adapter::GetGUIScale();
    OrxGUIImp* host = guiKernel_->GetEditorWindowHost();
    if (systemWindow != nullptr && host != nullptr)
    {
        rect_.bottom = ScaledSide(host->GetWrapper()->getHeight(), 1.0f, guiScale);
        rect_.right = ScaledSide(host->GetWrapper()->getWidth(), 1.0f, guiScale);
        return;
    }
    if (hostInstance_ == nullptr)
        return;
    hostInstance_->AskScriptsForEditorSize();
    width_ = hostInstance_->GetInitialEditorWidth();
    height_ = hostInstance_->GetInitialEditorHeight();
    scale_ = hostInstance_->GetEditorScale();
    rect_.bottom = ScaledSide(height_, scale_, guiScale);
    rect_.right = ScaledSide(width_, scale_, guiScale);
}

bool Platform2VSTPlugInEditor::SetHostSize(int width, int height)
{
    OrxGUIImp* host = guiKernel_->GetEditorWindowHost();
    // The rectangle's sides are 16-bit: a larger window is no host's.
    if (systemWindow == nullptr || host == nullptr || width <= 0 || height <= 0 || width > INT16_MAX ||
        height > INT16_MAX)
        return false;
    const float guiScale = orx::vst2_adapter::GetGUIScale();
    OrxGUIImp::SetHostSize(host, static_cast<int>(static_cast<float>(width) / guiScale + 0.5f),
                           static_cast<int>(static_cast<float>(height) / guiScale + 0.5f));
    // The host's own numbers: a size that a division and a rounding took a pixel from is still the host's.
    rect_.right = static_cast<VstInt16>(width);
    rect_.bottom = static_cast<VstInt16>(height);
    return true;
}

bool Platform2VSTPlugInEditor::GetMinimumSize(int& width, int& height)
{
    OrxGUIImp* host = guiKernel_->GetEditorWindowHost();
    if (host == nullptr || host->GetEditorComponent() == nullptr)
        return false;
    orx::LuaComponent& component = *host->GetEditorComponent();
    const juce::Point<int> smallest = OrxGUIImp::MinimumLogicalSize(component);
    const float scale = component.GetScaleFactor();
    const float guiScale = orx::vst2_adapter::GetGUIScale();
    width = ScaledSide(smallest.x, scale, guiScale);
    height = ScaledSide(smallest.y, scale, guiScale);
    return true;
}

void Platform2VSTPlugInEditor::ScaleChanged()
{
    UpdateRectangle();
}

void Platform2VSTPlugInEditor::FollowHostWindow()
{
    if (parentWatch_ == nullptr)
        return;
    if (const auto size = parentWatch_->TakeNewSize();
        size.has_value() && (size->first != rect_.right - rect_.left || size->second != rect_.bottom - rect_.top))
        SetHostSize(size->first, size->second);
}

bool Platform2VSTPlugInEditor::open(void* parentWindow)
{
    if (messageLoop_ == nullptr)
        messageLoop_ = std::make_unique<kx4::vst2::HostDrivenMessageLoop>();
    if (!kx4::vst2::hasPrimaryDisplay())
    {
        if (systemWindow == nullptr && !inIdle_) // inside idle(), the close that led here ends the loop later
            messageLoop_.reset();
        return false;
    }
    OrxGUIImp* const existing = guiKernel_->GetEditorWindowHost();
    if (systemWindow == nullptr)
        UpdateRectangle(); // the size and zoom the scripts ask for now
    try
    {
        guiKernel_->OpenEditor(parentWindow, hostInstance_->BuildHostInitText(), width_, height_, scale_);
    }
    catch (const std::exception& error)
    {
        // The scripts would not name their data folders; the host gets no editor rather than an exception.
        kx4::os::LogText("Cannot open the editor: %s\n", error.what());
        if (systemWindow == nullptr && !inIdle_) // inside idle(), the close that led here ends the loop later
            messageLoop_.reset();
        return false;
    }
    systemWindow = parentWindow;
    closeWhenIdleReturns_ = false;
    if (OrxGUIImp* host = guiKernel_->GetEditorWindowHost())
    {
        orx::LuaComponent* component = host->GetEditorComponent();
        if (host == existing && component != nullptr)
        {
            // Kept since the last open: it takes the zoom and size a state restored meanwhile brought.
            if (component->GetScaleFactor() != scale_)
                component->SetScaleFactor(scale_);
            if (component->getWidth() != width_ || component->getHeight() != height_)
                component->setSize(width_, height_);
        }
        host->GetWrapper()->onSizeChanged = [this] {
            if (systemWindow != nullptr)
                UpdateRectangle();
        };
    }
    UpdateRectangle();
    // The standalone program sizes its editor itself; a plug-in's host may resize the window it gave.
    if (!Voltarium::IsStandaloneFlagSet())
        parentWatch_ = std::make_unique<orx::vst2_adapter::ParentWindowWatch>(parentWindow);
    if (hostIdleTimer_ == nullptr)
        hostIdleTimer_ = std::make_unique<HostIdleTimer>(*this);
    return true;
}

void Platform2VSTPlugInEditor::close()
{
    parentWatch_.reset();
    // Closing ends the scripts' modal loops (the editor's detach cancels them).
    guiKernel_->CloseEditor();
    systemWindow = nullptr;
    if (inIdle_)
    {
        // A nested loop on this thread is still unwinding and needs JUCE's message thread to stay here; the timer
        // may be the caller.
        closeWhenIdleReturns_ = true;
        return;
    }
    hostIdleTimer_.reset();
    messageLoop_.reset();
}

void Platform2VSTPlugInEditor::idle()
{
    if (messageLoop_ == nullptr || inIdle_)
        return;
    FollowHostWindow();
    inIdle_ = true;
    idleEnteredMs_ = juce::Time::getMillisecondCounterHiRes();
    messageLoop_->pump();
    inIdle_ = false;
    // close() sets the flag as it lets the window go, and an open() that takes a window clears it.
    if (closeWhenIdleReturns_)
    {
        closeWhenIdleReturns_ = false;
        hostIdleTimer_.reset();
        messageLoop_.reset();
    }
}

bool Platform2VSTPlugInEditor::onKeyDown(VstKeyCode& keyCode)
{
    OrxGUIImp* host = guiKernel_->GetEditorWindowHost();
    if (host == nullptr)
        return false;
    HostKeyRecord key{keyCode.character, keyCode.virt, keyCode.modifier};
    if (key.virtualKey == 0)
    {
        if (key.character < 0)
            return false;
        if (key.character == 0)
        {
            key.character = HeldCharacterKey();
            if (key.character == 0)
                return false;
        }
    }
    return OrxGUIImp::ForwardHostKey(host, key) != 0;
}
