#pragma once

// The LV2 plug-in: one engine instance, loaded from the engine library in the bundle and driven through its VST2
// interface, as the VST 3 shell drives it. The plug-in reads its ports each run: control values that changed go to
// the engine, MIDI and the host's transport from the event input become the engine's events and time info, and the
// block is handed on in slices that the engine's bypass can hold without allocating. Its state is the engine's
// chunk, the same Llon text a VST2 host stores.
//
// Threads, as LV2 defines them: the host instantiates, activates, saves, restores and frees on its own threads
// (never during run), and runs on the audio thread. The editor (editor.h) reaches the plug-in in process: edits that
// the engine reports are queued here and the editor hands them to the host on its thread.

#include "shells/common/edit_queue.h"
#include "shells/lv2/host_transport.h"
#include "shells/lv2/port_layout.h"
#include "shells/lv2/urids.h"

#include "parameters/host_parameter_scale.h"
#include "platform/vst2/vst2_abi.h"

#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kx4::lv2
{

class Editor;

class Plugin
{
public:
    /** A new instance, or null with the reason in the host's log (or on standard error): an engine library that
        does not load, an engine that refuses. */
    static Plugin* Create(double sampleRate, const LV2_Feature* const* features);

    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // LV2 descriptor functions
    void ConnectPort(std::uint32_t port, void* data) noexcept;
    void Activate();
    void Run(std::uint32_t frames) noexcept;
    void Deactivate();

    // LV2 state interface
    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t flags);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t flags);

    const PortLayout& Layout() const noexcept { return layout_; }
    AEffect* Engine() const noexcept { return engine_; }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;

    /** Parameter `index`'s port value for the engine's current value: the parameter in the units its port carries
        (beats per minute, decibels, a step), as the Turtle describes it. */
    float PortValueOf(std::uint32_t index) const noexcept;
    /** Hands a port value of parameter `index` to the engine, as the engine's normalised value, unless that is
        within kSameNormalised of the engine's value already. A value within it of the one the parameter had when the
        instance was made or its state restored is that value exactly, so that a host's reset to the default (or to
        the saved value) leaves the patch as it was, not moved by the rounding of the units. */
    void SetFromPort(std::uint32_t index, float value) noexcept;

    /** The editor now showing this instance, or none; the editor sets it on its thread. */
    void AttachEditor(Editor* editor) noexcept { editor_ = editor; }
    /** Hands every queued edit, oldest first, to `deliver`. On the editor's thread. */
    template <typename Deliver>
    void DrainEdits(Deliver&& deliver)
    {
        edits_.drain(deliver);
    }

    /** The VST2 host callback every engine made by this library gets. */
    static VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);

    /** The largest slice handed to the engine at once: the engine keeps the dry input of a bypassed block in room
        it reserved for this many frames. */
    static constexpr std::uint32_t kMaxSliceFrames = 2048;
    /** Below any move a host's control can make, above the rounding of a value through its units and back. */
    static constexpr float kSameNormalised = 1e-6f;

private:
    Plugin(double sampleRate, const LV2_URID_Map* map, const LV2_Log_Log* log);

    bool MakeEngine();
    VstIntPtr AnswerEngine(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void ReportEdit(shells::EditRecord::Kind kind, VstInt32 index);

    // Run (audio thread)
    void ApplyControls() noexcept;
    /** A port value that changed, to the engine: in units, or, right after restoring a state, normalised for a
        port the state saved so (a value from 0 to 1). */
    void ApplyPort(std::uint32_t index, float value) noexcept;
    /** Sets the engine's value unless it is within kSameNormalised of it. */
    void SetNormalised(std::uint32_t index, float normalised) noexcept;
    bool ReadPosition(const LV2_Atom* object, PositionUpdate& update) const noexcept;
    void AddMidi(const LV2_Atom_Event* event, std::uint32_t offset) noexcept;
    void ProcessSlice(std::uint32_t start, std::uint32_t frames) noexcept;

    double sampleRate_;
    Urids urids_;
    LV2_Log_Logger logger_{};
    AEffect* engine_ = nullptr;
    PortLayout layout_{PortCounts{}};
    HostTransport transport_;

    // Ports, as the host connects them
    std::vector<const float*> audioInputs_;
    std::vector<float*> audioOutputs_;
    const LV2_Atom_Sequence* events_ = nullptr;
    std::size_t sequenceCapacity_ = 0; // the event buffer's bytes, as the host's options announce; 0 unknown
    float* latency_ = nullptr;
    const float* enabled_ = nullptr;
    std::vector<const float*> parameters_;

    // Each parameter's units over the engine's normalised value, as the engine describes them
    std::vector<parameters::HostParameterScale> scales_;
    // The engine's values when the instance was made or its state last restored
    std::vector<float> settled_;
    // What run last handed to the engine, in port units
    std::vector<float> applied_;
    // Which of the host's parameter ports hold values in their units. A state saved while the ports carried
    // normalised values leaves them so in the host until each is moved; the state saves which are, so that a port
    // the host never moved loads the same way next time
    std::unique_ptr<std::atomic<bool>[]> portInUnits_;
    // Right after restoring a state: the next run reads the ports not yet in units as the normalised values they were
    // saved as, as the plug-in then did
    bool portsNormalised_ = false;
    float appliedEnabled_ = 1.0f;

    // Buffers for unconnected ports and for inputs the host shares with an output, sized at instantiation
    std::vector<std::vector<float>> inputCopies_;
    std::vector<float> silence_;
    std::vector<float> spare_;
    std::vector<float*> sliceInputs_;
    std::vector<float*> sliceOutputs_;

    static constexpr std::size_t kMaxEvents = 1024;
    std::unique_ptr<std::byte[]> eventListMemory_; // VstEvents with room for kMaxEvents pointers
    VstEvents* eventList_ = nullptr;
    std::vector<VstMidiEvent> eventRecords_;

    std::atomic<std::thread::id> audioThread_{};
    std::atomic<Editor*> editor_{nullptr};
    shells::EditQueue edits_;
};

} // namespace kx4::lv2
