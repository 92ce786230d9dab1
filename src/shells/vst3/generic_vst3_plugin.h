#pragma once

// The VST 3 plug-in: one engine instance, loaded from the engine library and driven through its VST2 interface.
// The plug-in builds its buses and parameters from what the engine reports, answers the engine's host requests,
// turns each VST 3 block into one VST2 block and shows the engine's editor in a VST 3 view.
//
// Threads: the host's user-interface thread initialises, terminates and calls the controller and the views; the
// audio thread calls process. Edits that the engine reports from any other thread are queued and reach the host's
// IComponentHandler on the user-interface thread.

#include "shells/common/edit_queue.h"
#include "shells/vst3/unified_component.h"

#include "platform/vst2/vst2_abi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kx4::shells
{
class EngineLibrary;
}

namespace Steinberg::Vst
{

class View;

class GenericVst3Plugin final : public UnifiedComponent
{
public:
    /** The factory's create function: a new plug-in, answered as its IAudioProcessor. */
    static FUnknown* createInstance(void* context);

    GenericVst3Plugin();
    ~GenericVst3Plugin() override;

    // IPluginBase
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API setActive(TBool state) override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API process(ProcessData& data) override;

    // IEditController
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue value, String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& value) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber controller,
                                                   ParamID& id) override;

    /** Hands the engine chunk inside a VST2 bank to the engine: kResultOk when the bank is well formed and the engine
        took the chunk. */
    tresult loadFxBank(const std::uint8_t* bank, std::size_t size);

    /** The engine, or null before initialisation and after termination. */
    AEffect* engine() const { return engine_; }

    /** Sends a request to the engine; 0 without one. */
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;

    /** Delivers the edits the engine reported from other threads. Call it on the user-interface thread. */
    void deliverQueuedEdits();

    /** A view tells the plug-in it is going away. */
    void viewDestroyed(View* view);

    /** The VST2 host callback every engine made by this plug-in library gets. */
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);

private:
    struct BusDescriptor
    {
        std::string name;
        int32 channels = 2;
    };

    VstIntPtr answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void reportEdit(kx4::shells::EditRecord::Kind kind, VstInt32 index);
    void deliverEdit(const kx4::shells::EditRecord& record);
    void readBusDescriptors();
    void addParameters();
    void sizeBuffers(std::size_t samples);
    tresult handStateToEngine(const std::uint8_t* data, std::size_t size);

    // Processing (audio thread)
    void updateTimeInfo(const ProcessData& data) noexcept;
    void convertEvents(const ProcessData& data) noexcept;
    void convertParameterChanges(const ProcessData& data) noexcept;
    void addEvent(int32 offset, unsigned char status, unsigned char data1, unsigned char data2, int32 flags = 0,
                  int32 noteLength = 0, unsigned char noteOffVelocity = 0) noexcept;
    void sortEvents() noexcept;

    AEffect* engine_ = nullptr;
    VstTimeInfo timeInfo_{};
    static constexpr int32 kMaxEvents = 10000;
    std::unique_ptr<std::byte[]> eventListMemory_; // VstEvents with room for kMaxEvents pointers
    VstEvents* eventList_ = nullptr;
    std::vector<VstMidiEvent> eventRecords_;
    std::string hostName_;
    View* lastView_ = nullptr;
    std::vector<BusDescriptor> inputDescriptors_;
    std::vector<BusDescriptor> outputDescriptors_;
    std::vector<float> monoPartner_;
    std::vector<float> spareOutput_;
    std::vector<float> silentInput_;
    bool isSynth_ = false;
    bool acceptsMidi_ = false;
    int32 parameterCount_ = 0;
    int32 programChangeId_ = -1;
    int32 midiBaseId_ = -1;
    int32 bypassId_ = -1;
    uint32 announcedLatency_ = 0;
    std::thread::id userInterfaceThread_;
    std::atomic<std::thread::id> audioThread_{}; // the thread of the latest process call
    kx4::shells::EditQueue edits_;
};

} // namespace Steinberg::Vst
