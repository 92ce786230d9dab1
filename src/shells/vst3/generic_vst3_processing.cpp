// The audio side of the plug-in: activation, processing set-up, bus arrangements and the conversion of one VST 3
// block into one VST2 block for the engine.

#include "shells/vst3/generic_vst3_plugin.h"
#include "shells/vst3/plugin_parameters.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

namespace Steinberg::Vst
{
namespace
{

// Limit per direction on the pointers that process gathers over all buses; channels beyond the
// sixteenth are left out.
constexpr int32 kMaxChannelPointers = 16;

// A SpeakerArrangement is a mask with one bit per speaker, so counting the set bits counts the
// channels: kStereo gives 2, kMono 1 and an empty arrangement 0.
int32 ChannelCount(SpeakerArrangement arrangement)
{
    return static_cast<int32>(std::popcount(static_cast<std::uint64_t>(arrangement)));
}

// A normalised value as a 7-bit MIDI data byte.
unsigned char SevenBits(ParamValue value) noexcept
{
    // Scaling by 128 makes 128 equal parts, so 0.5 gives 64. Only 1.0 reaches 128, which no longer
    // fits in seven bits, and the minimum holds it at 127.
    const double clamped = std::clamp(value, 0.0, 1.0);
    return static_cast<unsigned char>(std::min(static_cast<int>(clamped * 128.0), 127));
}

} // namespace

// ---- Activation and set-up ---------------------------------------------------------------------------------

tresult PLUGIN_API GenericVst3Plugin::setActive(TBool state)
{
    if (engine_ == nullptr)
        return kResultOk;
    deliverQueuedEdits();
    if (state)
    {
        // setupProcessing only stores the host's set-up; the engine learns the rate here, before
        // effMainsChanged switches it on. timeInfo_ takes the same rate for blocks whose context
        // brings none.
        timeInfo_.sampleRate = processSetup_.sampleRate;
        dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(processSetup_.sampleRate));
        dispatch(effMainsChanged, 0, 1);
        // The engine's block, and so its latency, follows the sample rate.
        const auto latency = static_cast<uint32>(std::max<VstInt32>(engine_->initialDelay, 0));
        // Compared with the figure last recorded for the host, so activating again with an
        // unchanged delay asks for no restart. The new figure is stored before the call, because
        // the host may ask for the latency from inside restartComponent.
        if (latency != announcedLatency_)
        {
            announcedLatency_ = latency;
            if (componentHandler != nullptr)
                componentHandler->restartComponent(kLatencyChanged);
        }
    }
    else
    {
        dispatch(effMainsChanged, 0, 0);
    }
    return kResultOk;
}

// A refused sample size leaves the earlier set-up and buffers as they were; process reads nothing
// but channelBuffers32. The size asked for is never below 4096: a maximum of 512 gives 4096, one
// of 8192 gives 8192.
tresult PLUGIN_API GenericVst3Plugin::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup_ = setup;
    // Sized here, off the audio thread, for the longest block the host announces.
    sizeBuffers(std::max<std::size_t>(4096, static_cast<std::size_t>(std::max<int32>(setup.maxSamplesPerBlock, 0))));
    return kResultOk;
}

// Reading the latency also records it in announcedLatency_, which setActive compares with later. A
// negative initialDelay counts as no delay.
uint32 PLUGIN_API GenericVst3Plugin::getLatencySamples()
{
    if (engine_ == nullptr)
        return 0;
    announcedLatency_ = static_cast<uint32>(std::max<VstInt32>(engine_->initialDelay, 0));
    return announcedLatency_;
}

// Accepts only the channel counts the engine declares, with one exception: bus 0 may be mono where
// stereo is declared, which process adapts. One channel on a stereo bus 1 is refused. The host may
// pass fewer buses than declared, but not more.
tresult PLUGIN_API GenericVst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                         SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0 || numIns > static_cast<int32>(inputDescriptors_.size()) ||
        numOuts > static_cast<int32>(outputDescriptors_.size()) || (numIns > 0 && inputs == nullptr) ||
        (numOuts > 0 && outputs == nullptr))
        return kResultFalse;
    const auto apply = [](SpeakerArrangement* arrangements, int32 count, const std::vector<BusDescriptor>& descriptors,
                          BusList& buses) {
        for (int32 i = 0; i < count; ++i)
        {
            const int32 channels = ChannelCount(arrangements[i]);
            const int32 declared = descriptors[static_cast<std::size_t>(i)].channels;
            if (channels != declared && !(i == 0 && channels == 1 && declared == 2))
                return false;
            if (static_cast<std::size_t>(i) < buses.size())
                static_cast<AudioBus*>(buses[static_cast<std::size_t>(i)].get())->setArrangement(arrangements[i]);
        }
        return true;
    };
    if (!apply(inputs, numIns, inputDescriptors_, audioInputs_) ||
        !apply(outputs, numOuts, outputDescriptors_, audioOutputs_))
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API GenericVst3Plugin::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    const std::vector<BusDescriptor>* descriptors = dir == kInput    ? &inputDescriptors_
                                                    : dir == kOutput ? &outputDescriptors_
                                                                     : nullptr;
    if (descriptors == nullptr || index < 0 || index >= static_cast<int32>(descriptors->size()))
        return kInvalidArgument;
    // The engine's declared bus; a mono main bus that the host set is reported as such.
    const BusList& buses = dir == kInput ? audioInputs_ : audioOutputs_;
    if (static_cast<std::size_t>(index) < buses.size())
    {
        arr = static_cast<const AudioBus*>(buses[static_cast<std::size_t>(index)].get())->getArrangement();
        return kResultOk;
    }
    arr = (*descriptors)[static_cast<std::size_t>(index)].channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    return kResultOk;
}

// ---- Processing ------------------------------------------------------------------------------------------------

tresult PLUGIN_API GenericVst3Plugin::process(ProcessData& data)
{
    if (engine_ == nullptr)
        return kResultOk;
    audioThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // The event list is kept between blocks and both conversions append to it, so it is emptied
    // first. Notes go in before controller events, and sortEvents keeps that order at equal
    // offsets.
    eventList_->numEvents = 0;
    updateTimeInfo(data);
    convertEvents(data);
    convertParameterChanges(data);

    if (eventList_->numEvents > 0)
    {
        sortEvents();
        dispatch(effProcessEvents, 0, 0, eventList_);
    }
    // A host may call without samples just to pass on parameter changes. These and the events have
    // already reached the engine at this point.
    const int32 frames = data.numSamples;
    if (frames <= 0)
        return kResultOk;

    std::array<float*, kMaxChannelPointers> outputs{};
    std::array<float*, kMaxChannelPointers> inputs{};
    int32 outputCount = 0;
    int32 inputCount = 0;
    bool fold = false;
    bool needsBuffers = false;

    // Lays the host's buses end to end in the flat pointer list that processReplacing takes. A
    // missing channel gets a spare buffer, since skipping it would move every later channel down
    // one place.
    for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
    {
        const AudioBusBuffers& bus = data.outputs[b];
        for (int32 c = 0; c < bus.numChannels && outputCount < kMaxChannelPointers; ++c)
        {
            float* channel = bus.channelBuffers32 != nullptr ? bus.channelBuffers32[c] : nullptr;
            needsBuffers |= channel == nullptr;
            outputs[static_cast<std::size_t>(outputCount++)] = channel != nullptr ? channel : spareOutput_.data();
        }
        if (b >= static_cast<int32>(outputDescriptors_.size()))
            continue;
        // Fills up a bus that the host passes narrower than the engine declares it. With one host
        // channel on a stereo bus 0, the engine's second channel goes to monoPartner_ for the fold
        // below; other extra channels go to spareOutput_ and are not used.
        for (int32 c = bus.numChannels; c < outputDescriptors_[static_cast<std::size_t>(b)].channels &&
                                        outputCount < kMaxChannelPointers;
             ++c)
        {
            needsBuffers = true;
            const bool partner = b == 0 && c == 1 && bus.numChannels == 1;
            fold |= partner;
            outputs[static_cast<std::size_t>(outputCount++)] = partner ? monoPartner_.data() : spareOutput_.data();
        }
    }
    for (int32 b = 0; b < data.numInputs && data.inputs != nullptr; ++b)
    {
        const AudioBusBuffers& bus = data.inputs[b];
        for (int32 c = 0; c < bus.numChannels && inputCount < kMaxChannelPointers; ++c)
        {
            float* channel = bus.channelBuffers32 != nullptr ? bus.channelBuffers32[c] : nullptr;
            needsBuffers |= channel == nullptr;
            inputs[static_cast<std::size_t>(inputCount++)] = channel != nullptr ? channel : silentInput_.data();
        }
        if (b >= static_cast<int32>(inputDescriptors_.size()))
            continue;
        for (int32 c = bus.numChannels;
             c < inputDescriptors_[static_cast<std::size_t>(b)].channels && inputCount < kMaxChannelPointers; ++c)
        {
            const bool partner = b == 0 && c == 1 && bus.numChannels == 1;
            // A mono host channel feeds both inputs of a stereo main bus by entering the same
            // pointer twice. That needs no adaptation buffer, so it does not limit the block
            // length.
            float* first = partner && bus.channelBuffers32 != nullptr ? bus.channelBuffers32[0] : nullptr;
            needsBuffers |= first == nullptr;
            inputs[static_cast<std::size_t>(inputCount++)] = first != nullptr ? first : silentInput_.data();
        }
    }
    // Buses the host did not pass at all still get buffers of the engine's declared width.
    for (auto b = static_cast<std::size_t>(std::max(data.numOutputs, 0)); b < outputDescriptors_.size(); ++b)
        for (int32 c = 0; c < outputDescriptors_[b].channels && outputCount < kMaxChannelPointers; ++c, needsBuffers = true)
            outputs[static_cast<std::size_t>(outputCount++)] = spareOutput_.data();
    // With two declared input buses and numInputs of 1, only bus 1 is filled here. The loop's step
    // raises needsBuffers, so it stays unchanged when no pointer is entered.
    for (auto b = static_cast<std::size_t>(std::max(data.numInputs, 0)); b < inputDescriptors_.size(); ++b)
        for (int32 c = 0; c < inputDescriptors_[b].channels && inputCount < kMaxChannelPointers; ++c, needsBuffers = true)
            inputs[static_cast<std::size_t>(inputCount++)] = silentInput_.data();

    // The adaptation buffers were sized off this thread for the announced block length. A longer block that needs
    // them gets silence rather than an allocation here.
    if (needsBuffers && static_cast<std::size_t>(frames) > silentInput_.size())
    {
        for (int32 b = 0; b < data.numOutputs && data.outputs != nullptr; ++b)
        {
            const AudioBusBuffers& bus = data.outputs[b];
            for (int32 c = 0; c < bus.numChannels; ++c)
                if (bus.channelBuffers32 != nullptr && bus.channelBuffers32[c] != nullptr)
                    std::fill_n(bus.channelBuffers32[c], frames, 0.0f);
        }
        return kResultOk;
    }

    engine_->processReplacing(engine_, inputs.data(), outputs.data(), frames);

    // The engine wrote its first channel to outputs[0] and its second to monoPartner_; their
    // average becomes the mono output. Samples of 0.8 and 0.4 give 0.6, and two equal channels
    // keep their level.
    if (fold && outputs[0] != nullptr)
    {
        float* mono = outputs[0];
        const float* partner = monoPartner_.data();
        for (int32 i = 0; i < frames; ++i)
            mono[i] = (partner[i] + mono[i]) * 0.5f;
    }
    return kResultOk;
}

// Carries the host's transport over into timeInfo_. Tempo, bar, cycle, time signature and clock
// are taken only when their state bit is set, and the rate only when above zero; otherwise the
// last value stays. Without a context nothing changes, flags included.
void GenericVst3Plugin::updateTimeInfo(const ProcessData& data) noexcept
{
    const ProcessContext* context = data.processContext;
    if (context == nullptr)
        return;
    const uint32 state = context->state;
    timeInfo_.samplePos = static_cast<double>(context->projectTimeSamples);
    if (context->sampleRate > 0.0)
        timeInfo_.sampleRate = context->sampleRate;
    if ((state & ProcessContext::kTempoValid) != 0 && context->tempo > 0.0)
        timeInfo_.tempo = context->tempo;
    if ((state & ProcessContext::kBarPositionValid) != 0)
        timeInfo_.barStartPos = context->barPositionMusic;
    if ((state & ProcessContext::kCycleValid) != 0)
    {
        timeInfo_.cycleStartPos = context->cycleStartMusic;
        timeInfo_.cycleEndPos = context->cycleEndMusic;
    }
    if ((state & ProcessContext::kTimeSigValid) != 0 && context->timeSigNumerator > 0 &&
        context->timeSigDenominator > 0)
    {
        timeInfo_.timeSigNumerator = context->timeSigNumerator;
        timeInfo_.timeSigDenominator = context->timeSigDenominator;
    }
    if ((state & ProcessContext::kClockValid) != 0)
        timeInfo_.samplesToNextClock = context->samplesToNextClock;
    timeInfo_.smpteFrameRate = 0;

    const bool playing = (state & ProcessContext::kPlaying) != 0;
    if (playing && (timeInfo_.flags & kVstTransportPlaying) == 0)
    {
        timeInfo_.ppqPos = 0.0;
        timeInfo_.flags = kVstTempoValid;
    }
    else
    {
        // Tempo and rate are never zero here: both keep their last valid values.
        timeInfo_.ppqPos += static_cast<double>(std::max(data.numSamples, 0)) * timeInfo_.tempo /
                            (60.0 * timeInfo_.sampleRate);
        timeInfo_.flags = kVstPpqPosValid | kVstTempoValid;
    }
    // Both branches above assign the flags as a whole, so the transport bits are added again for
    // each block. The playing bit must last until the next call, whose test for the start of
    // playback reads it.
    if (playing)
        timeInfo_.flags |= kVstTransportPlaying;
    if ((state & ProcessContext::kCycleActive) != 0)
        timeInfo_.flags |= kVstTransportCycleActive;
    if ((state & ProcessContext::kRecording) != 0)
        timeInfo_.flags |= kVstTransportRecording;
}

// Builds one MIDI message in the record at the current count and appends a pointer to it. The list
// holds no copy, so the records must stay in place until the engine has taken the events. Once
// kMaxEvents is reached, further events are dropped; a negative offset becomes 0.
void GenericVst3Plugin::addEvent(int32 offset, unsigned char status, unsigned char data1, unsigned char data2,
                                 int32 flags, int32 noteLength, unsigned char noteOffVelocity) noexcept
{
    if (eventList_->numEvents >= kMaxEvents)
        return;
    VstMidiEvent& event = eventRecords_[static_cast<std::size_t>(eventList_->numEvents)];
    event = VstMidiEvent{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = std::max(offset, 0);
    event.flags = flags;
    event.noteLength = noteLength;
    event.midiData[0] = status;
    event.midiData[1] = data1;
    event.midiData[2] = data2;
    event.noteOffVelocity = noteOffVelocity;
    eventList_->events[eventList_->numEvents++] = reinterpret_cast<VstEvent*>(&event);
}

// Turns notes into MIDI messages and passes over other event types. A pitch outside 0..127 drops
// the event, whereas a channel outside 0..15 is moved to the nearest valid one.
void GenericVst3Plugin::convertEvents(const ProcessData& data) noexcept
{
    IEventList* list = data.inputEvents;
    if (list == nullptr)
        return;
    const int32 count = std::min(list->getEventCount(), kMaxEvents);
    for (int32 i = 0; i < count; ++i)
    {
        Event event{};
        if (list->getEvent(i, event) != kResultOk)
            continue;
        const int32 flags = (event.flags & Event::kIsLive) != 0 ? kVstMidiEventIsRealtime : 0;
        if (event.type == Event::kNoteOnEvent)
        {
            const NoteOnEvent& note = event.noteOn;
            if (note.pitch < 0 || note.pitch > 127)
                continue;
            const auto channel = static_cast<unsigned char>(std::clamp<int16>(note.channel, 0, 15));
            // A note-on of velocity 0 would be a note-off.
            const auto velocity = static_cast<unsigned char>(
                std::clamp(static_cast<int>(std::clamp(note.velocity, 0.0f, 1.0f) * 128.0f), 1, 127));
            // Channel 2, pitch 60 and velocity 0.5 give 0x92, 60, 64. A velocity of 0.001 scales
            // to 0 and is raised to 1.
            addEvent(event.sampleOffset, static_cast<unsigned char>(0x90 + channel),
                     static_cast<unsigned char>(note.pitch), velocity, flags, note.length, 64);
        }
        else if (event.type == Event::kNoteOffEvent)
        {
            const NoteOffEvent& note = event.noteOff;
            if (note.pitch < 0 || note.pitch > 127)
                continue;
            const auto channel = static_cast<unsigned char>(std::clamp<int16>(note.channel, 0, 15));
            addEvent(event.sampleOffset, static_cast<unsigned char>(0x80 + channel),
                     static_cast<unsigned char>(note.pitch), 0, flags);
        }
    }
}

// Uses only the last point of each queue, so points at offsets 0 and 100 leave the second. Engine
// parameters and bypass are set at once and hold for the whole block, as this runs before
// processReplacing. Program changes and controllers become events that keep the point's offset.
void GenericVst3Plugin::convertParameterChanges(const ProcessData& data) noexcept
{
    IParameterChanges* changes = data.inputParameterChanges;
    if (changes == nullptr)
        return;
    const int32 queues = changes->getParameterCount();
    for (int32 q = 0; q < queues; ++q)
    {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr)
            continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        const auto id = static_cast<int32>(queue->getParameterId());
        if (id == programChangeId_)
        {
            // Goes out on MIDI channel 0. ProgramOfValue also picks the name shown for the value,
            // so text and message agree: 0.5 means program 64 in both.
            addEvent(offset, 0xC0, static_cast<unsigned char>(ProgramOfValue(value)), 0);
        }
        else if (id >= 0 && id < parameterCount_)
        {
            engine_->setParameter(engine_, id, static_cast<float>(value));
        }
        else if (bypassId_ >= 0 && id == bypassId_)
        {
            dispatch(effSetBypass, 0, value > 0.5 ? 1 : 0);
        }
        else if (id >= midiBaseId_ && midiBaseId_ >= 0)
        {
            // Each channel has 130 consecutive ids from midiBaseId_ on: 128 controllers, then
            // channel pressure and pitch bend. An id 137 above the base is channel 1, controller
            // 7, sent as 0xB1, 7; from 2080 above it the channel would be 16 and the id is
            // ignored.
            const int32 channel = (id - midiBaseId_) / 130;
            const int32 controller = (id - midiBaseId_) % 130;
            if (channel >= 16)
                continue;
            const auto c = static_cast<unsigned char>(channel);
            if (controller < 128)
            {
                addEvent(offset, static_cast<unsigned char>(0xB0 + c), static_cast<unsigned char>(controller),
                         SevenBits(value));
            }
            else if (controller == 128)
            {
                addEvent(offset, static_cast<unsigned char>(0xD0 + c), SevenBits(value), 0);
            }
            else
            {
                // Pitch bend has 14 bits, sent low seven first. 0.5 gives 8192, sent as 0 and 64,
                // the centre; 1.0 is held at 16383, sent as 127 and 127.
                const int bend = std::min(static_cast<int>(std::clamp(value, 0.0, 1.0) * 16384.0), 16383);
                addEvent(offset, static_cast<unsigned char>(0xE0 + c), static_cast<unsigned char>(bend % 128),
                         static_cast<unsigned char>(bend / 128));
            }
        }
    }
}

void GenericVst3Plugin::sortEvents() noexcept
{
    // Insertion sort: stable, allocates nothing, and the list is nearly in order (notes come sorted, then the
    // controller events).
    VstEvent** events = eventList_->events;
    for (int32 i = 1; i < eventList_->numEvents; ++i)
    {
        // Only pointers move, not the records. With offsets 0, 64 and 10, the entry at 64 shifts
        // up and 10 takes its place. The strict comparison stops at an equal offset, which keeps
        // the sort stable.
        VstEvent* event = events[i];
        int32 j = i;
        for (; j > 0 && events[j - 1]->deltaFrames > event->deltaFrames; --j)
            events[j] = events[j - 1];
        events[j] = event;
    }
}

} // namespace Steinberg::Vst
