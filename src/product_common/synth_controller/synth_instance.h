#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/host_text.h"
#include "engine_interface/midi_event_list.h"
#include "engine_interface/process_time_info.h"
#include "product_common/synth_controller/dsp_atomic_slots.h"
#include "product_common/synth_controller/injected_midi_ring.h"
#include "product_common/synth_controller/midi_link_map.h"
#include "product_common/synth_controller/gui_message_channel.h"
#include "product_common/synth_controller/output_meter.h"

class OrxDSPInterface;
class OrxParameterControllerInterface;
class SetParametersExtension;

/** Everything one plug-in instance shares between the host's threads, its worker thread and its scripts.

    The engine is driven by whoever holds the hand-over word: the audio thread (kAudio) for one slice at a time,
    or the script side (kScripts) inside the safe context. The audio thread only ever tries to take the word and
    renders silence when it cannot; every other wait is bounded.

    Lock order: the state lock before the Lua lock. The audio step takes neither (except when rendering offline,
    where it runs the idle step). */
class SynthInstance
{
public:
    enum HandOver : std::int32_t
    {
        kFree = 0,
        kAudio = 1,
        kScripts = 2,
    };

    SynthInstance(std::string supportScriptPath, orx::HostText hostText);
    /** Closes the Lua state and frees the MIDI links. The worker thread must have ended. */
    ~SynthInstance();

    SynthInstance(const SynthInstance&) = delete;
    SynthInstance& operator=(const SynthInstance&) = delete;

    lua_State* EnsureLuaState();
    /** Binds the engine, the parameter controller and the optional GUI message channel (none owned) and mirrors
        the engine's parameters into the controller. Call with the Lua lock held. */
    void Initialize(OrxDSPInterface* engine, OrxParameterControllerInterface* parameters,
                    OrxGUICommunicationInterface* channel = nullptr);

    /** The audio-thread step for one slice of at most 512 frames. Never blocks, allocates or throws when
        `realtime` is set. Returns the engine's result, or 1 when the engine did not run. */
    std::int64_t Process(MidiEventList* midi, void* reserved, float** inputs, float** outputs, std::uint64_t frames,
                         bool realtime, std::uint64_t inputCount, std::uint64_t outputCount,
                         ProcessTimeInfo* timeInfo) noexcept;

    /** Resume at the host's rate. A rate the engine cannot follow live is bridged by saving and restoring the
        scripts' state around it. */
    bool Resume(float sampleRate);
    void Suspend();
    /** The scripts' state; with a null buffer the size it needs. 0 when the scripts give none or the buffer is too
        small. The scripts run once per size query; the fill copies the string that query kept. Host values set
        before the query are brought into the engine first, so that the state holds what the host reads. */
    std::uint64_t SaveState(void* buffer, std::uint64_t size);
    /** Hands the bytes to the scripts inside the safe context. False when there is nothing to restore, the scripts'
        restore fails or the safe context could not be entered. The restored patch wins over every host value set
        before: it reports its values to the host, and they are taken as synchronised, not sent back. */
    bool RestoreState(const void* bytes, std::uint64_t size);
    /** The idle step: the scripts' idle callback, and the safe context when it is asked for. */
    void Idle();
    /** Brings changed parameter values into the engine. Only while holding the hand-over word. */
    void SyncParameters() noexcept;

    /** The worker thread's body: ends soon after RequestStop. */
    void RunWorker();
    void RequestStop() noexcept { stop_.store(1); }
    bool WorkerFinished() const noexcept { return workerFinished_.load(); }
    /** Calls callbacks.instanceWillClose under the Lua lock. */
    void NotifyClose();
    /** Disconnects the GUI message channel, if any. Once the worker has ended. */
    void UnregisterChannel();

    /** Makes the MIDI link map on first use; null when it cannot be allocated. Under the Lua lock. */
    MidiLinkMap* EnableMidiLinks();
    /** Frees removed links now when in the safe context, else at the next safe context. Under the Lua lock. */
    void CompactMidiLinks();

    // The scripts' side (the synth library), all under the Lua lock; parameter indexes are native (from 0).
    /** False for an index beyond the count. */
    bool GetScriptParameter(std::uint64_t index, float& value);
    /** Stores the value; it reaches the engine at once when stopped, or when `immediate` inside the safe
        context, else at the next synchronisation. */
    void SetScriptParameter(std::uint64_t index, float value, bool immediate);
    /** Synchronises, then takes back the engine's values of [first, last) where they differ from the cache. */
    void RefreshParameters(std::uint64_t first, std::uint64_t last);
    /** The engine resets for the current rate at the next safe context, which is asked for when needed. */
    void RequestReset();
    std::uint64_t OutputValueCount() const noexcept { return outputValueCount_; }
    /** The engine output value, clearing its changed flag. */
    float TakeOutputValue(std::uint64_t index) noexcept;
    bool OutputValuesChanged() const noexcept;
    void SetAutomaticMonitor(bool on) noexcept { automaticMonitor_.store(on); }
    double TimeSinceLastStep() const noexcept { return orx::GetTimeInSeconds() - lastStepTime_.load(); }
    bool WasLastStepRealtime() const noexcept { return lastStepRealtime_.load(); }
    OrxDSPInterface* Engine() const noexcept { return engine_; }
    OrxParameterControllerInterface* Parameters() const noexcept { return parameters_; }
    std::uint64_t ManagedCount() const noexcept { return managedCount_; }
    MidiLinkMap* Links() const noexcept { return links_.load(); }

    bool IsInSafeContext() const noexcept { return busy_.load() > 0; }
    bool IsRunning() const noexcept { return running_.load(); }
    std::int32_t GetHandOver() const noexcept { return handOver_.load(); }

    DspAtomicSlots& Slots() noexcept { return slots_; }
    InjectedMidiRing& Ring() noexcept { return ring_; }
    orx::MutexHandle LuaLock() const noexcept { return luaLock_; }
    lua_State* LuaState() const noexcept { return L_; }
    std::uint64_t ParameterCount() const noexcept { return parameterCount_; }
    float SampleRate() const noexcept { return sampleRate_.load(); }
    void SetSoftClipping(bool on) noexcept { softClipping_.store(on); }
    /** Meters with the legacy detectors from the next slice on; nothing switches back. */
    void UseLegacyMeter() noexcept { legacyMeter_.store(true); }

private:
    void ApplyMidiLinks(const MidiEvent& event) noexcept;
    std::int64_t ProcessSilently(MidiEventList* midi, float** outputs, std::uint64_t frames, std::uint64_t outputCount,
                                 double t0) noexcept;
    void MeterAndClip(float** outputs, std::uint64_t frames, std::uint64_t outputCount) noexcept;
    /** Sets slot 134 and waits (bounded) until the audio thread hands the word over, or takes the free word. */
    bool EnterSafeContext();
    bool CallRestore(const void* bytes, std::uint64_t size);
    /** Brings host values not yet synchronised into the engine where no audio slice can be driving it: inside the
        safe context at once; while the host renders, by waiting for a slice that starts after the call; otherwise
        (stopped, or no slice for 0.5 s) by taking the free word for a moment. Waits 0.55 s at most. Under the Lua
        lock. */
    void BringInHostValues();
    /** The free word for the script side, retrying for up to 0.05 s: an audio thread holds it for one slice. */
    bool TakeFreeWord();
    /** Synchronises, then stores in the controller what the engine made of each value (an input with steps or a
        value list takes a step), so that the host reads what a restore of the state saved next gives back. Only
        while nothing else drives the engine. */
    void ExchangeHostValues();
    /** After a patch load: takes the controller's values as synchronised, sending to the engine only those it does
        not already hold. A value that went out to the host and came back would otherwise reach the engine through
        the host's 0..1 and could move by a rounding step. Only while nothing else drives the engine. */
    void AdoptParameterValues();
    /** Takes the free word for suspend or resume, waiting (bounded) while the audio thread renders a slice. False
        when the script side holds it or the wait ran out: the caller goes on without it. */
    bool TakeWordForHost();
    void ReleaseWordForHost(bool owned) noexcept;

    lua_State* L_ = nullptr;
    OrxDSPInterface* engine_ = nullptr;
    std::atomic<bool> running_{false};
    OrxParameterControllerInterface* parameters_ = nullptr;
    std::uint64_t parameterCount_ = 0;
    std::uint64_t managedCount_ = 0;
    std::unique_ptr<float[]> cachedValues_;
    std::unique_ptr<bool[]> dirty_;
    SetParametersExtension* bulkSetter_ = nullptr;

    std::atomic<std::int32_t> handOver_{kFree};
    std::atomic<std::int32_t> stop_{0};
    std::atomic<bool> workerFinished_{false};
    DspAtomicSlots slots_;
    InjectedMidiRing ring_;
    OrxGUICommunicationInterface* channel_ = nullptr;
    std::unique_ptr<LuaGUIMessageListener> channelListener_;

    orx::MutexHandle luaLock_ = nullptr;
    orx::MutexHandle stateLock_ = nullptr;
    std::atomic<float> sampleRate_{44100.0f};
    OutputMeter meters_[2];
    LegacyOutputMeter legacyMeters_[2];
    std::atomic<bool> legacyMeter_{false};    ///< its detectors are set up at every resume, like the default meter
    std::atomic<float> meterResetRate_{0.0f}; ///< above 0: the audio step resets the meters for this rate
    std::atomic<double> lastStepTime_;
    // Slices that took the word, counted from 1, and the number of the last one that ended: a save waits for a
    // slice that began after it, which has brought every earlier host value in.
    std::atomic<std::uint64_t> slicesStarted_{0};
    std::atomic<std::uint64_t> slicesFinished_{0};
    std::atomic<std::int32_t> busy_{1};
    bool rateChangePending_ = false;
    MidiEventList queued_{MidiEventList::kInlineCapacity};
    std::atomic<MidiLinkMap*> links_{nullptr};
    bool compactPending_ = false;
    std::unique_ptr<std::atomic<float>[]> outputValues_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> outputChanged_;
    std::uint64_t outputValueCount_ = 0;
    std::atomic<bool> softClipping_{false};
    ProcessTimeInfo defaultTimeInfo_{};
    std::string supportScriptPath_;
    orx::HostText hostText_;
    std::atomic<bool> automaticMonitor_{true};
    std::atomic<bool> lastStepRealtime_{false};
    // The scripts' state kept by the last size query, so the fill copies exactly what was measured.
    std::string savedState_;
};
