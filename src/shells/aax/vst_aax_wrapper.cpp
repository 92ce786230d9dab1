/*
 * Runs a VST2 engine as an AAX plug-in: the constructor creates and opens it, EffectInit publishes
 * its parameters and starts it, RenderAudio feeds it MIDI, transport and audio, and the chunk
 * methods carry its state. Parameter values flow both ways, from the host through
 * UpdateNormalizedValue and from the engine through the methods its host callback uses. The event
 * records, event list and time record are reused for each block. If no engine could be created,
 * the object still has its bypass parameter and renders silence.
 */
#include "shells/aax/vst_aax_wrapper.h"

#include "shells/aax/aax_deliverable.h"
#include "shells/aax/aax_host_callback.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace kx4::aax_shell
{
namespace
{

/** The engine's long name of a parameter ("Section - Name"), when it keeps one. */
constexpr VstInt32 kLongParameterNameRequest = 0x6010;
constexpr std::size_t kNameBufferSize = 2048;

} // namespace

// The parameter ID is the engine's index as decimal text, so index 12 has the ID "12". The taper
// is linear from 0 to 1, which makes real and normalized values equal.
ORX_AAX_CParameter::ORX_AAX_CParameter(VSTAAXWrapper& wrapper, VstInt32 index, std::string name, float defaultValue)
    : AAX_CParameter<float>(std::to_string(index), std::move(name), defaultValue,
                            AAX_CLinearTaperDelegate<float>(0.0f, 1.0f), AAX_CNumberDisplayDelegate<float>(2), true),
      wrapper_(wrapper), index_(index)
{}

void ORX_AAX_CParameter::UpdateNormalizedValue(double value)
{
    // The base class stores the value first, because the engine is given what was stored and not
    // the raw argument.
    AAX_CParameter<float>::UpdateNormalizedValue(value);
    if (AEffect* engine = wrapper_.Engine())
        engine->setParameter(engine, index_, static_cast<float>(GetNormalizedValue()));
}

VSTAAXWrapper::VSTAAXWrapper()
{
    // These values answer time requests made before the first block. The tempo stays at 120 until
    // the host reports a positive one.
    timeInfo_.sampleRate = 44100.0;
    timeInfo_.tempo = 120.0;
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    timeInfo_.flags = kVstPpqPosValid | kVstTempoValid;

    // resvd1 is still 0 while the engine is constructed: its requests then are answered without an instance.
    engine_ = ShellEngineLibrary().createEngineEffect(&aaxHostCallback);
    if (engine_ == nullptr)
        return;
    // A VstEvents record is as long as its pointer list; word-sized storage keeps it aligned.
    eventListStorage_.assign((sizeof(VstEvents) + kMaxEvents * sizeof(VstEvent*)) / sizeof(VstIntPtr) + 1, 0);
    // The list has room for kMaxEvents pointers, the bound that convertMidi puts on its count.
    eventList_ = reinterpret_cast<VstEvents*>(eventListStorage_.data());
    // All records are made here, so that convertMidi needs no allocation while rendering.
    eventRecords_.assign(kMaxEvents, VstMidiEvent{});
    synth_ = (engine_->flags & effFlagsIsSynth) != 0;
    // Set before effOpen, so that requests the engine makes while opening already reach this
    // object.
    engine_->resvd1 = reinterpret_cast<VstIntPtr>(this);
    dispatch(effOpen);
    // The host callback may look parameters up from engine threads while EffectInit adds them: the table never
    // reallocates, and its published length only grows.
    engineParameters_.reserve(static_cast<std::size_t>(std::max(engine_->numParams, 0)) + 256);
}

VSTAAXWrapper::~VSTAAXWrapper()
{
    if (engine_ == nullptr)
        return;
    // An engine that was started is suspended before it is closed. The pointer is cleared last,
    // since effClose ends the engine's life.
    if (resumed_)
        dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    engine_ = nullptr;
}

// The engine is not tested here: callers must know that engine_ is not null.
VstIntPtr VSTAAXWrapper::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return engine_->dispatcher(engine_, opcode, index, value, ptr, opt);
}

AAX_Result VSTAAXWrapper::EffectInit()
{
    auto bypass =
        std::make_unique<AAX_CParameter<bool>>(kBypassID, "Master Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
                                               AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_eParameterType_Discrete);
    // The plain pointer is taken before the move hands ownership to the parameter manager;
    // RenderAudio reads the bypass state through it.
    bypass_ = bypass.get();
    mParameterManager.AddParameter(std::move(bypass));

    // The bypass parameter is already registered at this point, so the host finds it even without
    // an engine.
    if (engine_ == nullptr)
        return AAX_SUCCESS;

    for (VstInt32 i = 0; i < engine_->numParams; ++i)
    {
        std::string name(kNameBufferSize, '\0');
        // The long name counts only when the engine answers nonzero and has written at least one
        // character; otherwise the ordinary parameter name is asked for. The buffer size travels
        // in the float argument.
        if (dispatch(effVendorSpecific, kLongParameterNameRequest, i, name.data(),
                     static_cast<float>(kNameBufferSize)) == 0 ||
            name.front() == '\0')
        {
            // Whatever the first request left behind is wiped, so it cannot trail the second name.
            std::fill(name.begin(), name.end(), '\0');
            dispatch(effGetParamName, i, 0, name.data());
        }
        // The forced zero at the end keeps strlen inside the buffer even when the engine filled
        // all of it.
        name.back() = '\0';
        name.resize(std::strlen(name.c_str()));
        // The engine's value at this moment becomes the parameter's default.
        auto parameter =
            std::make_unique<ORX_AAX_CParameter>(*this, i, std::move(name), engine_->getParameter(engine_, i));
        // Growing past the capacity would move the table under a reader on another thread. A
        // parameter that finds no room is still given to the host, but EngineParameter does not
        // find it.
        if (engineParameters_.size() < engineParameters_.capacity())
        {
            engineParameters_.push_back(parameter.get());
            // Stored after the pointer is in place: the release here pairs with the acquire in
            // EngineParameter, so a thread that sees the count 5 also sees the first five
            // pointers.
            engineParameterCount_.store(static_cast<int>(engineParameters_.size()), std::memory_order_release);
        }
        mParameterManager.AddParameter(std::move(parameter));
    }

    // On a repeated call the engine is running already and is suspended first, so that the sample
    // rate changes only while it is stopped.
    if (resumed_)
        dispatch(effMainsChanged, 0, 0);
    if (AAX_IController* controller = Controller())
    {
        AAX_CSampleRate rate = 0.0;
        // A failed or zero answer keeps the previous rate.
        if (controller->GetSampleRate(&rate) == AAX_SUCCESS && rate > 0.0)
            sampleRate_ = rate;
    }
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate_));
    dispatch(effMainsChanged, 0, 1);
    // The delay is read after the rate is set and the engine resumed, since it may depend on both.
    if (AAX_IController* controller = Controller())
        controller->SetSignalLatency(engine_->initialDelay);
    resumed_ = true;
    return AAX_SUCCESS;
}

// Gives null for a negative index and for one not yet published, so engine requests that come too
// early in EffectInit are dropped by the callers.
ORX_AAX_CParameter* VSTAAXWrapper::EngineParameter(VstInt32 index) const
{
    if (index < 0 || index >= engineParameterCount_.load(std::memory_order_acquire))
        return nullptr;
    return engineParameters_[static_cast<std::size_t>(index)];
}

void VSTAAXWrapper::EngineAutomated(VstInt32 index)
{
    // The value is read back from the engine, so a caller needs to pass only the index, and
    // EngineValuesChanged can use the same path for a full refresh.
    if (ORX_AAX_CParameter* parameter = EngineParameter(index); parameter != nullptr && engine_ != nullptr)
        SetParameterNormalizedValue(parameter->Identifier().c_str(), engine_->getParameter(engine_, index));
}

void VSTAAXWrapper::EngineValuesChanged()
{
    const VstInt32 count = engineParameterCount_.load(std::memory_order_acquire);
    for (VstInt32 index = 0; index < count; ++index)
        EngineAutomated(index);
}

void VSTAAXWrapper::EngineBeginEdit(VstInt32 index)
{
    // Touch and release bracket an edit, telling the host that the control is held; each begin
    // needs its matching end.
    if (ORX_AAX_CParameter* parameter = EngineParameter(index))
        TouchParameter(parameter->Identifier().c_str());
}

void VSTAAXWrapper::EngineEndEdit(VstInt32 index)
{
    if (ORX_AAX_CParameter* parameter = EngineParameter(index))
        ReleaseParameter(parameter->Identifier().c_str());
}

// ---- state -------------------------------------------------------------------------------------------------------

AAX_Result VSTAAXWrapper::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const
{
    if (index != 0)
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    *id = kChunkID;
    return AAX_SUCCESS;
}

AAX_Result VSTAAXWrapper::GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const
{
    if (id != kChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    if (engine_ == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // The engine lends a pointer to its own memory and returns the byte count; a negative count is
    // taken as 0.
    void* data = nullptr;
    const VstIntPtr n = std::max<VstIntPtr>(dispatch(effGetChunk, 0, 0, &data), 0);
    if (static_cast<std::uint64_t>(n) > kMaxChunkData)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // GetChunk computes its room from this remembered size, so it has to be called after this
    // method. The reported size is doubled, so a state that grew between the two calls can still
    // fit: 1000 bytes are reported as 2000 plus the headroom.
    lastChunkSize_ = static_cast<std::uint32_t>(n);
    *size = 2 * lastChunkSize_ + kChunkHeadroom;
    return AAX_SUCCESS;
}

AAX_Result VSTAAXWrapper::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const
{
    if (id != kChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    if (engine_ == nullptr || chunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    void* data = nullptr;
    // The state is fetched again, as it may have changed since its size was asked for. A null
    // pointer counts as an empty state whatever length came with it.
    VstIntPtr b = std::max<VstIntPtr>(dispatch(effGetChunk, 0, 0, &data), 0);
    if (data == nullptr)
        b = 0;
    // The room the host gave is what GetChunkSize reported; the header takes its share of it.
    const std::uint64_t room = 2ull * lastChunkSize_ + kChunkHeadroom;
    // This test comes before the first write, so a state that does not fit leaves the host's chunk
    // untouched.
    if (static_cast<std::uint64_t>(b) + AAX_kPlugInChunkHeaderSize > room)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // The size counts the data alone, without the header, which is how SetChunk reads it.
    chunk->fSize = static_cast<std::int32_t>(b);
    chunk->fVersion = 1;
    chunk->fManID = kManufacturerID;
    chunk->fProductID = static_cast<AAX_CTypeID>(engine_->uniqueID);
    // A mono instance writes the stereo ID as well, and SetChunk does not compare this field.
    chunk->fPlugInID = kStereoPlugInID;
    chunk->fChunkID = kChunkID;
    std::memset(chunk->fName, 0, sizeof(chunk->fName));
    std::strcpy(chunk->fName, "VST data");
    if (b > 0)
        std::memcpy(chunk->fData, data, static_cast<std::size_t>(b));
    return AAX_SUCCESS;
}

AAX_Result VSTAAXWrapper::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk, std::uint32_t chunkBytes)
{
    // An unknown ID is ignored with success here, whereas the two methods above answer it with an
    // error.
    if (id != kChunkID)
        return AAX_SUCCESS;
    if (engine_ == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // The header's size is only a claim: the engine gets no more than the host holds, and no more than any real
    // state could be.
    if (chunk == nullptr || chunkBytes < AAX_kPlugInChunkHeaderSize)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    const std::int32_t claimed = chunk->fSize;
    // The length test above keeps the subtraction from wrapping, and negative sizes are ruled out
    // before the casts to unsigned. A claim that exactly fills the bytes after the header is
    // accepted.
    if (claimed < 0 || static_cast<std::uint64_t>(claimed) > chunkBytes - AAX_kPlugInChunkHeaderSize ||
        static_cast<std::uint64_t>(claimed) > kMaxChunkData)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // The engine tells no host of the values a restored state brings: its parameters are read again here.
    if (dispatch(effSetChunk, 0, claimed, const_cast<char*>(chunk->fData)) != 0)
        EngineValuesChanged();
    return AAX_SUCCESS;
}

// ---- rendering ---------------------------------------------------------------------------------------------------

int VSTAAXWrapper::convertMidi(AAX_IMIDINode* node)
{
    AAX_CMidiStream* stream = node != nullptr ? node->GetNodeBuffer() : nullptr;
    if (stream == nullptr || stream->mBuffer == nullptr || eventList_ == nullptr)
        return 0;
    // Packets beyond kMaxEvents are not passed on, which keeps the index inside the preallocated
    // records.
    const int count = static_cast<int>(std::min<std::uint32_t>(stream->mBufferSize, kMaxEvents));
    for (int i = 0; i < count; ++i)
    {
        const AAX_CMidiPacket& packet = stream->mBuffer[i];
        VstMidiEvent& event = eventRecords_[static_cast<std::size_t>(i)];
        event = VstMidiEvent{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        // The unsigned timestamp is capped at the largest signed value, as a larger one would turn
        // negative in the conversion.
        event.deltaFrames =
            static_cast<VstInt32>(std::min<std::uint32_t>(packet.mTimestamp, std::numeric_limits<VstInt32>::max()));
        event.flags = packet.mIsImmediate ? kVstMidiEventIsRealtime : 0;
        event.midiData[0] = packet.mData[0];
        event.midiData[1] = packet.mData[1];
        event.midiData[2] = packet.mData[2];
        event.noteOffVelocity = 64;
    }
    return count;
}

void VSTAAXWrapper::updateTransport(AAX_IMIDINode* transportNode)
{
    bool playing = false;
    if (AAX_ITransport* transport = transportNode != nullptr ? transportNode->GetTransport() : nullptr)
    {
        transport->IsTransportPlaying(&playing);
        // Starts from the last known tempo, which stays in force when the host gives none or one
        // that is not positive.
        double tempo = timeInfo_.tempo;
        if (transport->GetCurrentTempo(&tempo) == AAX_SUCCESS && tempo > 0.0)
            timeInfo_.tempo = tempo;
    }
    if (playing)
    {
        // The flags still describe the previous block, so this test has to precede their
        // assignment. It restarts the position at 0 on the first playing block; after that
        // RenderAudio counts it onward.
        if ((timeInfo_.flags & kVstTransportPlaying) == 0)
            timeInfo_.ppqPos = 0.0;
        timeInfo_.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
    }
    else
    {
        // While stopped, the position is not flagged as valid, and what the previous block added
        // to it is cleared again.
        timeInfo_.ppqPos = 0.0;
        timeInfo_.flags = kVstTempoValid;
    }
    timeInfo_.sampleRate = sampleRate_;
}

void VSTAAXWrapper::handEvents(int first, int count)
{
    if (count <= 0)
        return;
    // The list holds pointers only, so the records must stay unchanged until the engine has
    // rendered the block.
    eventList_->numEvents = count;
    for (int i = 0; i < count; ++i)
        eventList_->events[i] = reinterpret_cast<VstEvent*>(&eventRecords_[static_cast<std::size_t>(first + i)]);
    dispatch(effProcessEvents, 0, 0, eventList_);
}

// The engine writes its right channel into the partner buffer, which holds kMonoPartnerSize samples: a longer
// block goes through in slices, each with the events that fall into it.
void VSTAAXWrapper::processMono(float* input, float* output, int frames, int eventCount)
{
    // At tempo 120 and 48000 Hz this is 120 / 2880000, so 24000 frames make one quarter note.
    const double quarterNotesPerFrame = timeInfo_.tempo / (60.0 * sampleRate_);
    for (int start = 0; start < frames; start += kMonoPartnerSize)
    {
        const int length = std::min(kMonoPartnerSize, frames - start);
        const bool last = start + length >= frames;
        int count = 0;
        for (int i = 0; i < eventCount; ++i)
        {
            VstMidiEvent& event = eventRecords_[static_cast<std::size_t>(i)];
            // The last slice also takes events stamped at or past the end of the block, so they
            // are not lost.
            if (event.deltaFrames >= start && (last || event.deltaFrames < start + length))
            {
                eventList_->events[count++] = reinterpret_cast<VstEvent*>(&event);
                // Offsets become relative to the slice: an event at start + 10 is handed over as
                // 10. The rewritten offset cannot match again, as it is below kMonoPartnerSize
                // unless this is the last slice, and later slices start at that value or beyond.
                event.deltaFrames -= start;
            }
        }
        if (count > 0)
        {
            eventList_->numEvents = count;
            dispatch(effProcessEvents, 0, 0, eventList_);
        }
        // Both engine inputs read the same mono channel.
        float* inputs[2] = {input != nullptr ? input + start : nullptr, input != nullptr ? input + start : nullptr};
        float* outputs[2] = {output + start, monoPartner_.data()};
        engine_->processReplacing(engine_, synth_ || input == nullptr ? nullptr : inputs, outputs, length);
        // The mean of left and right goes out: 0.6 and 0.2 give 0.4, and two equal channels keep
        // their level.
        for (int i = 0; i < length; ++i)
            output[start + i] = (monoPartner_[static_cast<std::size_t>(i)] + output[start + i]) * 0.5f;
        // Advanced slice by slice, so a time request made during the next slice gets that slice's
        // position.
        timeInfo_.ppqPos += length * quarterNotesPerFrame;
    }
}

void VSTAAXWrapper::RenderAudio(AAX_SInstrumentRenderInfo* info)
{
    if (info == nullptr || info->mNumSamples == nullptr || info->mAudioOutputs == nullptr)
        return;
    const int frames = std::max(*info->mNumSamples, 0);
    const bool bypass = bypass_ != nullptr && bypass_->GetValue();
    // Events and transport are converted ahead of the bypass decision, so the play state is
    // tracked through bypassed blocks too.
    const int eventCount = convertMidi(info->mInputNode);
    updateTransport(info->mTransportNode);

    AAX_EStemFormat format = AAX_eStemFormat_Stereo;
    if (AAX_IController* controller = Controller())
        controller->GetOutputStemFormat(&format);
    // Any channel count other than 1 is rendered as stereo, which is also the assumption when the
    // controller is absent.
    const int channels = static_cast<int>(format & 0xFFF) == 1 ? 1 : 2;
    float** outputs = info->mAudioOutputs;
    float** inputs = info->mAudioInputs;

    bool advanced = false;
    // A bypassed synth is not run at all and gives silence; a bypassed effect takes one of the
    // branches below and has its output replaced afterwards.
    if ((bypass && synth_) || engine_ == nullptr)
    {
        for (int c = 0; c < channels; ++c)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
    }
    else if (channels == 1)
    {
        processMono(inputs != nullptr ? inputs[0] : nullptr, outputs[0], frames, eventCount);
        advanced = true;
    }
    else
    {
        // The engine must have the events before it renders the block they belong to.
        handEvents(0, eventCount);
        float* engineInputs[2] = {inputs != nullptr ? inputs[0] : nullptr, inputs != nullptr ? inputs[1] : nullptr};
        float* engineOutputs[2] = {outputs[0], outputs[1]};
        engine_->processReplacing(engine_, synth_ || inputs == nullptr ? nullptr : engineInputs, engineOutputs, frames);
    }
    // Bypass of the effect: the engine kept running, the host hears the dry input.
    if (bypass && !synth_ && engine_ != nullptr && inputs != nullptr)
        for (int c = 0; c < channels; ++c)
            std::copy(inputs[c], inputs[c] + frames, outputs[c]);
    // processMono has already counted its slices, and adding the block again would double the
    // step. Otherwise 512 frames at tempo 120 and 48000 Hz add about 0.0213 quarter notes.
    if (!advanced)
        timeInfo_.ppqPos += frames * timeInfo_.tempo / (60.0 * sampleRate_);
}

} // namespace kx4::aax_shell
