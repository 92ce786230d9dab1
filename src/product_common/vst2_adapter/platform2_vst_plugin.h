#pragma once

// The engine as a VST 2.4 plug-in: one Platform2VSTPlugIn per instance the host makes.

#include "platform/vst2/audio_effect_x.h"
#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"
#include "engine_interface/midi_event_list.h"
#include "parameters/multi_parameter_storage_vst.h"
#include "product_common/vst2_adapter/bypass_state.h"
#include "product_common/vst2_adapter/nks/nks_extension.h"
#include "product_common/vst2_adapter/own_shell_protocol.h"
#include "platform/vst2/vst2_properties.h"

#include "lua_host/state/host_text.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace orx
{
class PlugInKernel;
}
class OrxSynthController;

/** The VST2 adapter: everything the host can reach of one instance (parameter storage, MIDI event list, state
    chunk, bypass) and the instance's plug-in kernel, through which it reaches the engine, the synth controller and
    the instance's Lua state.

    The constructor builds the whole instance, so the engine, the scripts and the worker thread exist before the
    host sees the AEffect; it throws when the kernel cannot be made or its scripts fail to start (the library's
    entry point turns that into a null answer). The host deletes the instance with effClose.

    JUCE's guard is the first base so that JUCE outlives every JUCE object the engine and the editor own. */
class Platform2VSTPlugIn final : private kx4::vst2::JuceLibraryGuard, public AudioEffectX
{
public:
    explicit Platform2VSTPlugIn(audioMasterCallback audioMaster);
    ~Platform2VSTPlugIn() override;

    /** The named texts the scripts receive from the host: plugInHostName (when the host names itself) and
        plugInFormat. They reach Lua as string values, never as source. */
    orx::HostText BuildHostInitText();

    // ---- Dispatcher --------------------------------------------------------------------------------------------
    /** Enables the hosts' note-information extension when the host offers it. */
    void open() override;
    /** Ends the modal loops the scripts run, so that the editor request they run in returns and the instance can
        go. */
    void closeRequestedInsideEditorRequest() override;
    void resume() override;
    void suspend() override;

    void setProgramName(char* name) override;
    void getProgramName(char* name) override;

    void setParameter(VstInt32 index, float value) noexcept override;
    float getParameter(VstInt32 index) noexcept override;
    /** The unit of the parameter's face ("dB"), empty without one. */
    void getParameterLabel(VstInt32 index, char* label) override;
    /** Switches, steps as whole numbers with their range, the unit, and the group as a category. */
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    /** False for the parameters the scripts define as not automatable (the spare places). */
    bool canParameterBeAutomated(VstInt32 index) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    VstInt32 processEvents(VstEvents* events) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setBypass(bool onOff) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    /** The synth build is an instrument; the effect build reports itself as an effect, so hosts file it so. */
    VstPlugCategory getPlugCategory() override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    VstInt32 canDo(char* text) override;
    VstInt32 getNumMidiInputChannels() override { return 1; }

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept override;

    // ---- For the host library and the editor -----------------------------------------------------------------------
    OrxSynthController* GetSynthController() const noexcept;
    const std::string& GetHostVendor() const noexcept { return hostVendor_; }
    const std::string& GetHostProduct() const noexcept { return hostProduct_; }
    const std::string& GetWrapperType() const noexcept { return wrapperType_; }
    bool IsBehindOwnShell() const noexcept { return ownWrapper_; }
    orx::nks::NksExtension& GetNks() noexcept { return nks_; }
    BypassState::State GetBypassState() const noexcept { return bypass_.Get(); }
    /** The editor's size as the scripts ask for it (width, height) and its own scale factor. */
    int GetInitialEditorWidth() const noexcept { return editorWidth_; }
    int GetInitialEditorHeight() const noexcept { return editorHeight_; }
    float GetEditorScale() const noexcept { return editorScale_; }
    /** Asks the scripts for the editor's size and scale (callbacks.getInitialWindowSize, getScaleFactor). */
    void AskScriptsForEditorSize();

    // The host-visible callbacks the host library sends.
    using AudioEffectX::sizeWindow;
    using AudioEffectX::updateDisplay;
    using AudioEffectX::canHostDo;

private:
    void ProbeHost();
    void ApplyBypass(BypassState::State state, float** outputs, VstInt32 outputCount, VstInt32 inputCount,
                     VstInt32 frames) noexcept;
    VstIntPtr AnswerIoDescriptorQuery(VstIntPtr value, void* ptr, float opt) const;
    /** Our shells' questions about a parameter's face (own_shell_protocol.h). */
    bool AnswerParameterFace(VstIntPtr index, orx::vst2_protocol::ParameterFaceRecord& record) const;
    bool AnswerValueName(VstIntPtr index, float step, char* text) const;

    std::string wrapperType_;
    MultiParameterStorageVST storage_;
    std::vector<unsigned char> chunk_;
    std::array<char, kVstMaxProgNameLen + 1> programName_{};
    MidiEventList midi_{MidiEventList::kInlineCapacity};
    orx::nks::NksExtension nks_{*this};
    std::string hostVendor_ = "Unknown";
    std::string hostProduct_ = "Unknown";
    bool ownWrapper_ = false;
    BypassState bypass_;
    /** The dry input of the current host buffer, one vector per input channel. Prepared when a shell asks for
        bypass, so that host buffers of up to kStashFrames need no allocation on the audio thread. */
    std::vector<std::vector<float>> stash_;
    int editorWidth_ = 200;
    int editorHeight_ = 200;
    float editorScale_ = 1.0f;
    /** Released first: the kernel stops the worker thread that reads the storage and the MIDI list above. */
    struct KernelRelease
    {
        void operator()(orx::PlugInKernel* kernel) const noexcept;
    };
    std::unique_ptr<orx::PlugInKernel, KernelRelease> kernel_;
};
