// Construction, destruction and the host probe of the VST2 adapter.

#include "product_common/vst2_adapter/platform2_vst_plugin.h"

#include "core/standalone_flag.h"
#include "lua_host/state/lua_calls.h"
#include "engine_interface/orx_dsp_interface.h"
#include "product_common/kernel/pin_list.h"
#include "product_common/kernel/voltarium_plug_in_kernel.h"
#include "product_common/vst2_adapter/gui_scale.h"
#include "product_common/vst2_adapter/host_library.h"
#include "product_common/vst2_adapter/own_shell_protocol.h"
#include "product_common/vst2_adapter/platform2_vst_plugin_editor.h"
#include "product_common/vst2_adapter/product_configuration.h"

#include <stdexcept>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

namespace protocol = orx::vst2_protocol;

constexpr const char* kStandaloneHostName = "ORX Universal Host";
constexpr int kDefaultEditorSide = 200;

constexpr const char* kInitialSizeChunk =
    "local appInfo = require 'app_info'; if callbacks and callbacks.getInitialWindowSize then return "
    "callbacks.getInitialWindowSize() else return appInfo.defaultViewWidth, appInfo.defaultViewHeight end";
constexpr const char* kScaleChunk =
    "if callbacks and callbacks.getScaleFactor then return callbacks.getScaleFactor() else return 1 end";

double NumberOf(const orx::LuaCallResult& result, std::size_t i)
{
    return i < result.values.size() && result.values[i].kind == orx::LuaValue::kNumber ? result.values[i].number
                                                                                         : 0.0;
}

// An editor side from the scripts: truncated; missing, zero or not a number gives the default.
int EditorSide(const orx::LuaCallResult& result, std::size_t i)
{
    const int side = static_cast<int>(NumberOf(result, i));
    return side != 0 ? side : kDefaultEditorSide;
}

} // namespace

void Platform2VSTPlugIn::KernelRelease::operator()(orx::PlugInKernel* kernel) const noexcept
{
    ReleasePlugInKernel(kernel);
}

Platform2VSTPlugIn::Platform2VSTPlugIn(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 1, 0), storage_(*this)
{
    kernel_.reset(CreatePlugInKernel());
    if (kernel_ == nullptr)
    {
        throw std::runtime_error("Failed to create plug-in kernel.");
    }
    ProbeHost();

    // Engine, synth controller, Lua state and worker thread exist before the host sees any field below. The host
    // reads the values it is about to see itself.
    {
        const MultiParameterStorageVST::HostCall settingUp(storage_);
        kernel_->Initialize(GetHostLibrary(), this, BuildHostInitText(), &storage_);
        kernel_->SetUpParameters();
    }

    setInitialDelay(static_cast<VstInt32>(kernel_->GetLatency()));
    const auto parameterCount = static_cast<VstInt32>(kernel_->GetEngine()->GetNumAutomatedParameters());
    numParams = parameterCount;
    cEffect.numParams = parameterCount;
    setNumInputs(GetTotalChannelCount(GetInputPins()));
    setNumOutputs(GetTotalChannelCount(GetOutputPins()));
    canProcessReplacing(true);
    isSynth(!gIsEffectBuild);
    setUniqueID(gUniqueId);
    programsAreChunks(true);

    AskScriptsForEditorSize();
    orx::vst2_adapter::TakeSystemGUIScaleOnce();
    setEditor(new Platform2VSTPlugInEditor(this, kernel_.get(), editorWidth_, editorHeight_, editorScale_,
                                           orx::vst2_adapter::GetGUIScale()));
    copyVstString(programName_.data(), "Default", kVstMaxProgNameLen);
}

Platform2VSTPlugIn::~Platform2VSTPlugIn()
{
    // No extension tick may reach the editor or the scripts while they go.
    nks_.Disable();
    // The editor's component lives on the kernel's Lua state, so it goes first. Then the kernel (member order): it
    // stops the worker thread before the storage and lists it reads.
    setEditor(nullptr);
    kernel_.reset();
}

void Platform2VSTPlugIn::open()
{
    nks_.Enable(GetSynthController());
}

void Platform2VSTPlugIn::closeRequestedInsideEditorRequest()
{
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();
}

void Platform2VSTPlugIn::ProbeHost()
{
    if (hostVendorSpecific(protocol::kShellProbe, 0, nullptr, 0.0f) == protocol::kShellAnswerCode)
    {
        ownWrapper_ = true;
        char type[64] = {};
        if (hostVendorSpecific(protocol::kWrapperTypeRequest, 0, type, 0.0f) != 0)
        {
            type[sizeof type - 1] = '\0';
            wrapperType_ = type;
        }
    }

    char text[kVstMaxProductStrLen] = {};
    if (getHostProductString(text))
    {
        hostProduct_ = text;
        if (hostProduct_ == kStandaloneHostName)
        {
            Voltarium::SetStandaloneFlag(true); // never cleared: the process is the standalone program
        }
    }
    char vendor[kVstMaxVendorStrLen] = {};
    if (getHostVendorString(vendor))
    {
        hostVendor_ = vendor;
    }
}

orx::HostText Platform2VSTPlugIn::BuildHostInitText()
{
    orx::HostText text;
    char product[kVstMaxProductStrLen] = {};
    if (getHostProductString(product))
    {
        text.Set("plugInHostName", product);
    }
    text.Set("plugInFormat", "VST2");
    return text;
}

void Platform2VSTPlugIn::AskScriptsForEditorSize()
{
    lua_State* L = kernel_->GetLuaState();
    if (L == nullptr)
    {
        return;
    }
    const orx::LuaCallResult size = orx::RunLuaChunkLocked(L, kernel_->GetLuaLock(), kInitialSizeChunk);
    editorWidth_ = EditorSide(size, 0);
    editorHeight_ = EditorSide(size, 1);
    const orx::LuaCallResult scale = orx::RunLuaChunkLocked(L, kernel_->GetLuaLock(), kScaleChunk);
    const auto factor = static_cast<float>(NumberOf(scale, 0));
    editorScale_ = factor > 0.0f ? factor : 1.0f;
}

OrxSynthController* Platform2VSTPlugIn::GetSynthController() const noexcept
{
    return kernel_ != nullptr ? kernel_->GetSynthController() : nullptr;
}
