#include "product_common/vst2_adapter/platform2_vst_plugin_editor.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_host/gui/editor/orx_gui_imp.h"
#include "product_common/kernel/plug_in_gui_kernel.h"
#include "product_common/vst2_adapter/platform2_vst_plugin.h"

namespace
{

/** How long teardown waits for a script's modal loop to unwind before it gives up on the editor. */
constexpr auto kDeferredReleaseTimeout = std::chrono::seconds(2);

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
    // The editor's components are torn down on this thread, so it must be JUCE's message thread meanwhile.
    if (messageLoop_ == nullptr)
        messageLoop_ = std::make_unique<voltarium::vst2::HostDrivenMessageLoop>();
    if (systemWindow != nullptr)
    {
        guiKernel_->CloseEditor();
        systemWindow = nullptr;
    }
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
    *rect = &rect_;
    return true;
}

bool Platform2VSTPlugInEditor::open(void* parentWindow)
{
    if (messageLoop_ == nullptr)
        messageLoop_ = std::make_unique<voltarium::vst2::HostDrivenMessageLoop>();
    if (!voltarium::vst2::hasPrimaryDisplay())
    {
        if (systemWindow == nullptr)
            messageLoop_.reset();
        return false;
    }
    try
    {
        guiKernel_->OpenEditor(parentWindow, hostInstance_->BuildHostInitText(), width_, height_, scale_);
    }
    catch (const std::exception& error)
    {
        // The scripts would not name their data folders; the host gets no editor rather than an exception.
        std::fprintf(stderr, "Cannot open the editor: %s\n", error.what());
        if (systemWindow == nullptr)
            messageLoop_.reset();
        return false;
    }
    systemWindow = parentWindow;
    return true;
}

void Platform2VSTPlugInEditor::close()
{
    guiKernel_->CloseEditor();
    systemWindow = nullptr;
    messageLoop_.reset();
}

void Platform2VSTPlugInEditor::idle()
{
    if (messageLoop_ != nullptr)
        messageLoop_->pump();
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
