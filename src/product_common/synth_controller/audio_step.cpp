// The audio-thread step: one slice of the host's buffer. Nothing here waits, allocates or throws while rendering in
// real time; when the engine is not free the slice is silent and its MIDI waits for the next one.

#include <algorithm>

#include "core/base_services.h"
#include "engine_interface/orx_dsp_interface.h"
#include "engine_interface/orx_parameter_controller_interface.h"
#include "engine_interface/set_parameters_extension.h"
#include "product_common/synth_controller/midi_monitor.h"
#include "product_common/synth_controller/synth_instance.h"

namespace
{

// Load is the share of the slice's playing time spent so far: 5 ms for 480 frames at 48000 Hz
// gives 0.5. An empty slice has no playing time to divide by and keeps the previous load.
void WriteLoad(DspAtomicSlots& slots, double t0, float rate, std::uint64_t frames) noexcept
{
    if (frames == 0)
        return;
    const double elapsed = orx::GetTimeInSeconds() - t0;
    slots.Set(DspAtomicSlots::kLoad, static_cast<float>(elapsed) * rate / static_cast<float>(frames));
}

// Room left in the queue without growing it: the audio thread never allocates.
bool HasRoom(const MidiEventList& list) noexcept
{
    return list.GetCount() < list.GetCapacity();
}

} // namespace

// Takes the engine by moving handOver_ from kFree to kAudio, gathers injected and host MIDI,
// applies links, syncs parameters and renders, then gives the engine back before metering. Returns
// the engine's result, or 1 when there is no engine or the slice was silent.
std::int64_t SynthInstance::Process(MidiEventList* midi, void* reserved, float** inputs, float** outputs,
                                    std::uint64_t frames, bool realtime, std::uint64_t inputCount,
                                    std::uint64_t outputCount, ProcessTimeInfo* timeInfo) noexcept
{
    lastStepRealtime_.store(realtime);
    ProcessTimeInfo* time = timeInfo != nullptr ? timeInfo : &defaultTimeInfo_;
    const double t0 = orx::GetTimeInSeconds();
    lastStepTime_.store(t0);
    if (outputs == nullptr)
        outputCount = 0;

    std::int32_t expected = kFree;
    // A single attempt without a retry: if anyone else holds the engine, the slice goes out silent
    // instead of waiting.
    if (!handOver_.compare_exchange_strong(expected, kAudio))
        return ProcessSilently(midi, outputs, frames, outputCount, t0);
    const std::uint64_t slice = slicesStarted_.fetch_add(1) + 1;

    const float rate = sampleRate_.load();
    // Drained before the event list is chosen, because an injected event in the queue decides
    // which list the engine gets.
    ring_.Drain(queued_, t0, rate);

    MidiEventList* events = midi;
    // With nothing queued the host's list is used directly. Otherwise the host's events join the
    // queue, so that the engine still gets one list.
    if (queued_.GetCount() > 0)
    {
        // Stops at the first event at or past the slice's end, which relies on the host's list
        // being in frame order.
        if (midi != nullptr)
            for (std::uint64_t i = 0; i < midi->GetCount() && midi->At(i).frame < frames && HasRoom(queued_); ++i)
                queued_.Add(midi->At(i));
        events = &queued_;
    }

    if (events != nullptr)
        for (std::uint64_t i = 0; i < events->GetCount() && events->At(i).frame < frames; ++i)
        {
            RecordControllerMessage(slots_, events->At(i));
            ApplyMidiLinks(events->At(i));
        }

    // Must follow the link loop above, so that a parameter moved by a controller reaches the
    // engine before this slice is rendered.
    SyncParameters();
    const std::int64_t result =
        engine_ != nullptr ? engine_->Process(events, reserved, inputs, outputs, frames, inputCount, outputCount, time)
                           : 1;

    for (std::uint64_t i = 0; i < outputValueCount_; ++i)
    {
        const float value = engine_->GetOutputFloat(i);
        if (value != outputValues_[i].load(std::memory_order_relaxed))
        {
            // The value is stored before its changed flag is raised, so a reader that sees the
            // flag finds the new value.
            outputValues_[i].store(value, std::memory_order_relaxed);
            outputChanged_[i].store(1);
        }
    }

    // Read once, so the fade and the hand-over below act on the same answer. The gain falls
    // linearly to lead into the silent slices that follow: four frames get 1, 0.75, 0.5 and 0.25.
    const bool fadeOut = slots_.Get(DspAtomicSlots::kSafeContextRequest) == 1.0f;
    if (fadeOut && frames > 0)
        for (std::uint64_t c = 0; c < outputCount; ++c)
            if (outputs[c] != nullptr)
                for (std::uint64_t j = 0; j < frames; ++j)
                    outputs[c][j] *= static_cast<float>(frames - j) / static_cast<float>(frames);

    if (events != nullptr)
        for (std::uint64_t i = 0; i < events->GetCount() && events->At(i).frame < frames; ++i)
            MonitorMidi(slots_, events->At(i));

    slots_.Set(DspAtomicSlots::kTransportPlaying, time->playing ? 1.0f : 0.0f);
    slots_.Set(DspAtomicSlots::kTempo, static_cast<float>(time->tempo));

    // Events due after this slice stay queued, and the queue moves on by the frames just played.
    if (queued_.GetCount() > 0)
        queued_.Advance(static_cast<std::uint32_t>(frames));

    // Only after the last use of the engine and the queue. With kScripts stored, later slices fail
    // the exchange at the top and stay silent until handOver_ is kFree again.
    handOver_.store(fadeOut ? kScripts : kFree);
    slicesFinished_.store(slice);

    MeterAndClip(outputs, frames, outputCount);
    if (!realtime)
        Idle();
    WriteLoad(slots_, t0, rate, frames);
    return result;
}

// Stands in for a slice that could not get the engine: clears the outputs, keeps the MIDI for
// later and returns 1.
std::int64_t SynthInstance::ProcessSilently(MidiEventList* midi, float** outputs, std::uint64_t frames,
                                            std::uint64_t outputCount, double t0) noexcept
{
    for (std::uint64_t c = 0; c < outputCount; ++c)
        if (outputs[c] != nullptr)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
    // The time of these events has passed once a later slice plays them, so they go in at frame 0,
    // not at their old offset.
    if (midi != nullptr)
        for (std::uint64_t i = 0; i < midi->GetCount() && midi->At(i).frame < frames && HasRoom(queued_); ++i)
        {
            const MidiEvent& e = midi->At(i);
            queued_.Insert(0, e.status, e.data1, e.data2, e.data3, e.extra);
        }
    // Emptying the ring here too keeps it from filling up while slices are silent.
    ring_.Drain(queued_, t0, sampleRate_.load());
    WriteLoad(slots_, t0, sampleRate_.load(), frames);
    return 1;
}

// Turns one MIDI event into parameter changes through the links of its control. It only records
// them; SyncParameters passes them to the engine.
void SynthInstance::ApplyMidiLinks(const MidiEvent& event) noexcept
{
    const MidiLinkMap* map = links_.load(std::memory_order_acquire);
    int control = 0;
    int index = 0;
    if (map == nullptr || !map->IsEnabled() || !MidiControlOf(event, control, index))
        return;
    const int channel = event.status & 0x0F;
    map->ForEachLink(control, [&](const MidiLink& link) {
        if (link.parameter < 1 || static_cast<std::uint64_t>(link.parameter) > parameterCount_)
            return;
        if (link.channel != channel && link.channel != MidiLinkMap::kAnyChannel)
            return;
        // Links count parameters from 1 and the arrays from 0: parameter 5 is entry 4. Zero and
        // numbers above parameterCount_ were turned away above.
        const auto i = static_cast<std::uint64_t>(link.parameter - 1);
        const float value = link.values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
        if (value == cachedValues_[i])
            return;
        // A managed parameter is set on the controller with notifications suppressed. Its cached
        // value stays old, and that difference is how SyncParameters notices the change.
        if (i < managedCount_ && parameters_ != nullptr)
        {
            OrxParameterControllerInterface::SuppressNotifications quiet(*parameters_);
            parameters_->SetParameter(i, value);
        }
        else
        {
            // Other parameters have no controller value to compare with, so the dirty flag marks
            // them for the next sync.
            cachedValues_[i] = value;
            dirty_[i] = true;
        }
    });
}

// Brings the engine up to date before rendering. Indices below managedCount_ come from the
// controller, the rest from the cache: with 3 managed of 5, entries 0 to 2 are compared and 3 to 4
// go by their dirty flags.
void SynthInstance::SyncParameters() noexcept
{
    if (parameters_ == nullptr || engine_ == nullptr)
        return;
    // An engine with the bulk extension gets both groups in two calls, and the loops below are
    // skipped.
    if (bulkSetter_ != nullptr)
    {
        bulkSetter_->SetControllerManagedParameters(0, managedCount_, parameters_, cachedValues_.get());
        bulkSetter_->SetHiddenParameters(managedCount_, parameterCount_ - managedCount_, cachedValues_.get(),
                                         dirty_.get());
        return;
    }
    for (std::uint64_t i = 0; i < managedCount_; ++i)
    {
        const float value = parameters_->GetParameter(i);
        if (value != cachedValues_[i])
        {
            cachedValues_[i] = value;
            engine_->SetParameter(i, value);
        }
    }
    for (std::uint64_t i = managedCount_; i < parameterCount_; ++i)
        if (dirty_[i])
        {
            engine_->SetParameter(i, cachedValues_[i]);
            dirty_[i] = false;
        }
}

// Runs after the engine is handed back, so it may touch only the output buffers, the meters and
// atomics.
void SynthInstance::MeterAndClip(float** outputs, std::uint64_t frames, std::uint64_t outputCount) noexcept
{
    // The exchange takes a reset request exactly once; 0 means none is pending.
    if (const float rate = meterResetRate_.exchange(0.0f); rate > 0.0f)
    {
        for (auto& meter : meters_)
            meter.Reset(rate);
        for (auto& meter : legacyMeters_)
            meter.Reset(rate);
    }
    const bool legacy = legacyMeter_.load(std::memory_order_relaxed);
    // The level and clip slots exist for left and right only: channel 1 writes kLevelLeft + 1,
    // which is kLevelRight.
    const std::uint64_t channels = std::min<std::uint64_t>(outputCount, 2);
    for (std::uint64_t c = 0; c < channels; ++c)
    {
        if (outputs[c] == nullptr)
            continue;
        const std::size_t clipSlot = DspAtomicSlots::kClipLeft + c;
        if (legacy)
        {
            LegacyOutputMeter& meter = legacyMeters_[c];
            meter.Process(outputs[c], frames);
            slots_.Set(DspAtomicSlots::kLevelLeft + c, meter.GetFastMeanSquare());
            slots_.Set(DspAtomicSlots::kSlowLevelLeft + c, meter.GetSlowMeanSquare());
            // The clip slot holds the highest peak until something else lowers it, so a quieter
            // slice leaves it alone.
            if (meter.GetPeak() > slots_.Get(clipSlot))
                slots_.Set(clipSlot, meter.GetPeak());
        }
        else
        {
            meters_[c].Process(outputs[c], frames);
            slots_.Set(DspAtomicSlots::kLevelLeft + c, meters_[c].GetLevel());
            if (meters_[c].IsClipping() && slots_.Get(clipSlot) < 1.0f)
                slots_.Set(clipSlot, 1.0f);
            // This meter has no slow level; writing 0 clears what the legacy meter may have left.
            slots_.Set(DspAtomicSlots::kSlowLevelLeft + c, 0.0f);
        }
        // Clipping comes after metering, so the meters see the level as it was before being
        // limited.
        ClipOutput(outputs[c], frames, softClipping_.load());
    }
}
