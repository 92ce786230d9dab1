#pragma once

// The AAX effect-parameters object of the shell: hosts one engine instance through its VST2 interface and maps the
// host's parameters, MIDI, transport, audio and state onto it.

#include "platform/aax/aax_effect_parameters.h"
#include "platform/vst2/vst2_abi.h"

#include <array>
#include <atomic>
#include <vector>

namespace kx4::aax_shell
{

class VSTAAXWrapper;
class VSTAAXWrapperGUI;

/** An engine parameter as an AAX parameter: the host's changes go on to the engine. */
class ORX_AAX_CParameter final : public AAX_CParameter<float>
{
public:
    ORX_AAX_CParameter(VSTAAXWrapper& wrapper, VstInt32 index, std::string name, float defaultValue);

    void UpdateNormalizedValue(double value) override;
    VstInt32 EngineIndex() const { return index_; }

private:
    VSTAAXWrapper& wrapper_;
    VstInt32 index_;
};

class VSTAAXWrapper final : public AAX_CInstrumentParameters
{
public:
    /** Most MIDI packets handed to the engine per block; the rest are dropped. */
    static constexpr int kMaxEvents = 10000;
    /** Samples of the mono partner buffer; longer mono blocks are processed in slices of this size. */
    static constexpr int kMonoPartnerSize = 4096;
    /** Largest engine state a chunk may carry. */
    static constexpr std::uint32_t kMaxChunkData = 256u * 1024u * 1024u;
    /** Room a chunk gets beyond twice the engine's state at the last size request. */
    static constexpr std::uint32_t kChunkHeadroom = 131072;

    static constexpr AAX_CTypeID kChunkID = AAX_FourCC('V', 'S', 'T', ' ');
    static constexpr AAX_CTypeID kManufacturerID = AAX_FourCC('O', 'R', 'X', ' ');
    static constexpr AAX_CTypeID kStereoPlugInID = AAX_FourCC('O', 'R', 'X', 'N');
    static constexpr AAX_CTypeID kMonoPlugInID = AAX_FourCC('O', 'R', 'X', 'T');
    static constexpr const char* kBypassID = "MasterBypassID";

    /** Creates and opens an engine instance (none when the engine library is missing). */
    VSTAAXWrapper();
    ~VSTAAXWrapper() override;

    VSTAAXWrapper(const VSTAAXWrapper&) = delete;
    VSTAAXWrapper& operator=(const VSTAAXWrapper&) = delete;

    AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk, std::uint32_t chunkBytes) override;
    void RenderAudio(AAX_SInstrumentRenderInfo* info) override;

    AEffect* Engine() const { return engine_; }

    // For the host callback and the GUI.
    VstTimeInfo* TimeInfo() { return &timeInfo_; }
    /** The AAX parameter of an engine parameter index; null for an index that is not one (yet). */
    ORX_AAX_CParameter* EngineParameter(VstInt32 index) const;
    void EngineAutomated(VstInt32 index);
    /** Takes every engine parameter's value again: after a state the engine took, or when it says many changed. */
    void EngineValuesChanged();
    void EngineBeginEdit(VstInt32 index);
    void EngineEndEdit(VstInt32 index);
    void SetGui(VSTAAXWrapperGUI* gui) { gui_.store(gui); }
    VSTAAXWrapperGUI* Gui() const { return gui_.load(); }

protected:
    AAX_Result EffectInit() override;

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
    int convertMidi(AAX_IMIDINode* node);
    void updateTransport(AAX_IMIDINode* transportNode);
    void processMono(float* input, float* output, int frames, int eventCount);
    void handEvents(int first, int count);

    AEffect* engine_ = nullptr;
    bool synth_ = false;
    bool resumed_ = false;
    AAX_CParameter<bool>* bypass_ = nullptr;
    std::vector<ORX_AAX_CParameter*> engineParameters_; // reserved at creation; never reallocated afterwards
    std::atomic<int> engineParameterCount_{0};

    std::vector<VstIntPtr> eventListStorage_; // a VstEvents with room for kMaxEvents pointers
    std::vector<VstMidiEvent> eventRecords_;
    VstEvents* eventList_ = nullptr;

    VstTimeInfo timeInfo_{};
    double sampleRate_ = 44100.0;
    mutable std::uint32_t lastChunkSize_ = 0;
    std::array<float, kMonoPartnerSize> monoPartner_{};
    std::atomic<VSTAAXWrapperGUI*> gui_{nullptr};
};

} // namespace kx4::aax_shell
