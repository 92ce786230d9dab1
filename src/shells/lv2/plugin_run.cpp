// The audio side: ports, control values, the event input and the block handed to the engine in slices.

#include "shells/lv2/plugin.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx4::lv2
{

void Plugin::ConnectPort(std::uint32_t port, void* data) noexcept
{
    const std::optional<PortRole> role = layout_.RoleOf(port);
    if (!role.has_value())
        return;
    switch (role->kind)
    {
    case PortRole::Kind::audioInput:
        audioInputs_[role->index] = static_cast<const float*>(data);
        break;
    case PortRole::Kind::audioOutput:
        audioOutputs_[role->index] = static_cast<float*>(data);
        break;
    case PortRole::Kind::events:
        events_ = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case PortRole::Kind::latency:
        latency_ = static_cast<float*>(data);
        break;
    case PortRole::Kind::enabled:
        enabled_ = static_cast<const float*>(data);
        break;
    case PortRole::Kind::parameter:
        parameters_[role->index] = static_cast<const float*>(data);
        break;
    }
}

void Plugin::ApplyControls() noexcept
{
    // Only the values the host changed since the last run: the engine's own edits (its editor, its scripts) stand
    // until the host moves the control.
    for (std::size_t i = 0; i < parameters_.size(); ++i)
    {
        const float* port = parameters_[i];
        if (port == nullptr || !std::isfinite(*port) || *port == applied_[i])
            continue;
        applied_[i] = *port;
        ApplyPort(static_cast<std::uint32_t>(i), *port);
    }
    portsNormalised_ = false;
    if (enabled_ != nullptr && std::isfinite(*enabled_) && *enabled_ != appliedEnabled_)
    {
        appliedEnabled_ = *enabled_;
        Dispatch(effSetBypass, 0, appliedEnabled_ < 0.5f ? 1 : 0);
    }
}

bool Plugin::ReadPosition(const LV2_Atom_Object* object, PositionUpdate& update) const noexcept
{
    if (object->body.otype != urids_.timePosition)
        return false;
    const auto number = [this](const LV2_Atom* atom) -> std::optional<double> {
        if (atom == nullptr)
            return std::nullopt;
        if (atom->type == urids_.atomFloat && atom->size >= sizeof(float))
            return reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
        if (atom->type == urids_.atomDouble && atom->size >= sizeof(double))
            return reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
        if (atom->type == urids_.atomInt && atom->size >= sizeof(std::int32_t))
            return reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
        if (atom->type == urids_.atomLong && atom->size >= sizeof(std::int64_t))
            return static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
        return std::nullopt;
    };
    LV2_ATOM_OBJECT_FOREACH(object, property)
    {
        const std::optional<double> value = number(&property->value);
        if (property->key == urids_.timeBar)
            update.bar = value;
        else if (property->key == urids_.timeBarBeat)
            update.barBeat = value;
        else if (property->key == urids_.timeBeatsPerBar)
            update.beatsPerBar = value;
        else if (property->key == urids_.timeBeatUnit)
            update.beatUnit = value;
        else if (property->key == urids_.timeBeatsPerMinute)
            update.beatsPerMinute = value;
        else if (property->key == urids_.timeSpeed)
            update.speed = value;
        else if (property->key == urids_.timeFrame)
            update.frame = value;
    }
    return true;
}

void Plugin::AddMidi(const LV2_Atom_Event* event, std::uint32_t offset) noexcept
{
    // Channel messages only (one to three bytes); the engine takes no system exclusive.
    const auto* bytes = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
    const std::uint32_t size = event->body.size;
    if (size == 0 || size > 3 || bytes[0] < 0x80 || bytes[0] >= 0xF0 ||
        static_cast<std::size_t>(eventList_->numEvents) >= kMaxEvents)
        return;
    VstMidiEvent& record = eventRecords_[static_cast<std::size_t>(eventList_->numEvents)];
    record = VstMidiEvent{};
    record.type = kVstMidiType;
    record.byteSize = sizeof(VstMidiEvent);
    record.deltaFrames = static_cast<VstInt32>(offset);
    record.flags = kVstMidiEventIsRealtime;
    for (std::uint32_t i = 0; i < size; ++i)
        record.midiData[i] = static_cast<char>(bytes[i]);
    eventList_->events[eventList_->numEvents++] = reinterpret_cast<VstEvent*>(&record);
}

void Plugin::Run(std::uint32_t frames) noexcept
{
    if (engine_ == nullptr)
        return;
    audioThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ApplyControls();

    // Events come in time order; one that lies before the slice being built (a host's out-of-order event) plays at
    // its start, one past the block at its last frame.
    const LV2_Atom_Event* event = nullptr;
    const LV2_Atom_Event* end = nullptr;
    if (events_ != nullptr && urids_.midiEvent != 0)
    {
        event = lv2_atom_sequence_begin(&events_->body);
        end = lv2_atom_sequence_end(&events_->body, events_->atom.size);
    }
    std::uint32_t done = 0;
    do
    {
        std::uint32_t sliceEnd = std::min(frames, done + kMaxSliceFrames);
        eventList_->numEvents = 0;
        for (; event != nullptr && event < end; event = lv2_atom_sequence_next(event))
        {
            const auto frame = static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(event->time.frames, 0, frames > 0 ? frames - 1 : 0));
            if (frame >= sliceEnd && sliceEnd < frames)
                break;
            const std::uint32_t offset = frame > done ? frame - done : 0;
            if (event->body.type == urids_.midiEvent)
            {
                AddMidi(event, offset);
            }
            else if (event->body.type == urids_.atomObject || event->body.type == urids_.atomBlank)
            {
                PositionUpdate update;
                if (!ReadPosition(reinterpret_cast<const LV2_Atom_Object*>(&event->body), update))
                    continue;
                if (offset > 0)
                {
                    sliceEnd = frame; // the transport moves from this frame on: a slice of its own from here
                    break;
                }
                transport_.Apply(update);
            }
        }
        if (eventList_->numEvents > 0)
            Dispatch(effProcessEvents, 0, 0, eventList_);
        if (sliceEnd > done)
            ProcessSlice(done, sliceEnd - done);
        done = sliceEnd;
    } while (done < frames);

    if (latency_ != nullptr)
        *latency_ = static_cast<float>(std::max<VstInt32>(engine_->initialDelay, 0));
}

void Plugin::ProcessSlice(std::uint32_t start, std::uint32_t frames) noexcept
{
    for (std::size_t c = 0; c < audioInputs_.size(); ++c)
    {
        const float* input = audioInputs_[c];
        if (input == nullptr)
        {
            sliceInputs_[c] = silence_.data();
            continue;
        }
        // The engine may write its outputs before it has read all of its inputs: an input that shares its buffer
        // with an output is copied first.
        const bool shared = std::find(audioOutputs_.begin(), audioOutputs_.end(), input) != audioOutputs_.end();
        if (shared)
        {
            std::copy_n(input + start, frames, inputCopies_[c].data());
            sliceInputs_[c] = inputCopies_[c].data();
        }
        else
        {
            sliceInputs_[c] = const_cast<float*>(input + start);
        }
    }
    for (std::size_t c = 0; c < audioOutputs_.size(); ++c)
        sliceOutputs_[c] = audioOutputs_[c] != nullptr ? audioOutputs_[c] + start : spare_.data();
    engine_->processReplacing(engine_, sliceInputs_.data(), sliceOutputs_.data(), static_cast<VstInt32>(frames));
    transport_.Advance(frames);
}

} // namespace kx4::lv2
