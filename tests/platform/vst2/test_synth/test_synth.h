#pragma once

// A small synth built on the VST2 layer, only for tests: one sine voice played from MIDI, two parameters, a state
// chunk and an editor with one JUCE component.

#include "platform/vst2/audio_effect_x.h"
#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"
#include "platform/vst2/test_synth/test_synth_protocol.h"

#include <array>
#include <atomic>
#include <memory>

namespace kx4::vst2::test
{

/** JuceLibraryGuard comes first so that JUCE outlives the editor, which the AudioEffect base deletes. */
class TestSynth final : private JuceLibraryGuard, public AudioEffectX
{
public:
    explicit TestSynth(audioMasterCallback audioMaster);

    void setParameter(VstInt32 index, float value) noexcept override;
    float getParameter(VstInt32 index) noexcept override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;

    void setProgramName(char* name) override;
    void getProgramName(char* name) override;

    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    VstInt32 processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    VstInt32 getNumMidiInputChannels() override { return 1; }

private:
    struct NoteEvent
    {
        VstInt32 frame;
        unsigned char status;
        unsigned char note;
        unsigned char velocity;
    };

    void postCountedMessage();
    void apply(const NoteEvent& event) noexcept;

    std::array<std::atomic<float>, kTestSynthParameterCount> parameters_;
    std::array<char, kVstMaxProgNameLen + 1> programName_{};
    TestSynthState chunk_{};

    static constexpr std::size_t kMaxEvents = 256;
    std::array<NoteEvent, kMaxEvents> events_{};
    std::size_t numEvents_ = 0;
    int note_ = -1;
    float velocity_ = 0.0f;
    double phase_ = 0.0;

    std::shared_ptr<std::atomic<int>> messagesDispatched_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> timerTicks_{0};
};

} // namespace kx4::vst2::test
