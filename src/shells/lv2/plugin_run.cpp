// The audio side: ports, control values, the event input and the block handed to the engine in slices.

#include "shells/lv2/plugin.h"

#include "shells/lv2/bounded_atoms.h"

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

bool Plugin::ReadPosition(const LV2_Atom* object, PositionUpdate& update) const noexcept
{
    if (object->size < sizeof(LV2_Atom_Object_Body) ||
        reinterpret_cast<const LV2_Atom_Object*>(object)->body.otype != urids_.timePosition)
        return false;
    // Each value is read only as far as its own size reaches: a number shorter than its type is no number.
    const auto number = [this](const LV2_Atom& atom) -> std::optional<double> {
        const void* body = &atom + 1;
        if (atom.type == urids_.atomFloat && atom.size >= sizeof(float))
            return *static_cast<const float*>(body);
        if (atom.type == urids_.atomDouble && atom.size >= sizeof(double))
            return *static_cast<const double*>(body);
        if (atom.type == urids_.atomInt && atom.size >= sizeof(std::int32_t))
            return *static_cast<const std::int32_t*>(body);
        if (atom.type == urids_.atomLong && atom.size >= sizeof(std::int64_t))
            return static_cast<double>(*static_cast<const std::int64_t*>(body));
        return std::nullopt;
    };
    ForEachBoundedProperty(object, [&](LV2_URID key, const LV2_Atom& value) {
        const std::optional<double> read = number(value);
        if (key == urids_.timeBar)
            update.bar = read;
        else if (key == urids_.timeBarBeat)
            update.barBeat = read;
        else if (key == urids_.timeBeatsPerBar)
            update.beatsPerBar = read;
        else if (key == urids_.timeBeatUnit)
            update.beatUnit = read;
        else if (key == urids_.timeBeatsPerMinute)
            update.beatsPerMinute = read;
        else if (key == urids_.timeSpeed)
            update.speed = read;
        else if (key == urids_.timeFrame)
            update.frame = read;
    });
    return true;
}

namespace
{

/** The length of a channel message with this status byte. */
std::uint32_t ChannelMessageLength(std::uint8_t status) noexcept
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

} // namespace

void Plugin::AddMidi(const LV2_Atom_Event* event, std::uint32_t offset) noexcept
{
    // Whole channel messages only: the engine takes no system exclusive, and a message cut short (a note-on
    // without its velocity) or with a status byte among its data is dropped rather than guessed at.
    const auto* bytes = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
    const std::uint32_t size = event->body.size;
    if (size == 0 || bytes[0] < 0x80 || bytes[0] >= 0xF0 || size < ChannelMessageLength(bytes[0]) ||
        static_cast<std::size_t>(eventList_->numEvents) >= kMaxEvents)
        return;
    const std::uint32_t length = ChannelMessageLength(bytes[0]);
    for (std::uint32_t i = 1; i < length; ++i)
        if (bytes[i] >= 0x80)
            return;
    VstMidiEvent& record = eventRecords_[static_cast<std::size_t>(eventList_->numEvents)];
    record = VstMidiEvent{};
    record.type = kVstMidiType;
    record.byteSize = sizeof(VstMidiEvent);
    record.deltaFrames = static_cast<VstInt32>(offset);
    record.flags = kVstMidiEventIsRealtime;
    for (std::uint32_t i = 0; i < length; ++i)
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
    // Only what lies within the port's buffer and each atom's container is read (see BoundedSequence).
    BoundedSequence sequence(
        events_ != nullptr && urids_.midiEvent != 0 && events_->atom.type == urids_.atomSequence ? events_ : nullptr,
        sequenceCapacity_);
    const LV2_Atom_Event* event = sequence.Next();
    std::uint32_t done = 0;
    do
    {
        std::uint32_t sliceEnd = std::min(frames, done + kMaxSliceFrames);
        eventList_->numEvents = 0;
        for (; event != nullptr; event = sequence.Next())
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
                if (!ReadPosition(&event->body, update))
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
