/*
 * Records what a plug-in shell registers and requests, and plays the host's part towards it.
 * ShellLibrary loads the shell and lets it fill a FakeCollection with descriptors; a FakeInstance
 * then takes one descriptor, creates the effect through the procedure stored there and initialises
 * it with its own controller and automation. Tests queue notes, set the transport fields and call
 * render, which passes both through one MIDI node and empties the queue afterwards. The fakes keep
 * what they are told in public members, so tests read results straight from them. Load, describe,
 * create and render have to happen in that order.
 */
#pragma once

// A fake AAX host over our stand-in layer: loads an AAX shell library, takes its description, creates effect and
// GUI objects through the registered procedures and drives them as a host would (initialisation, parameters,
// chunks, render calls with MIDI and transport, a view container).

#include "platform/aax/aax_description.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aax_fake_host
{

// Takes down whatever the shell registers. It answers success without checking, so a wrong
// registration shows up in the recorded members and not as an error during the description.
struct FakeDescriptor final : AAX_IEffectDescriptor
{
    struct Configuration
    {
        AAX_SInstrumentSetupInfo setup;
        std::string midiNodeName; // copied: the setup's pointer belongs to the plug-in
    };

    AAX_Result AddName(const char* name) override
    {
        names.emplace_back(name);
        return AAX_SUCCESS;
    }
    AAX_Result AddCategory(std::uint32_t category) override
    {
        categories.push_back(category);
        return AAX_SUCCESS;
    }
    AAX_Result AddProcPtr(void* proc, AAX_CProcPtrID id) override
    {
        // A second registration under the same id replaces the first.
        procs[id] = proc;
        return AAX_SUCCESS;
    }
    AAX_Result AddInstrumentConfiguration(const AAX_SInstrumentSetupInfo& setup) override
    {
        // A missing node name is stored as an empty string, so null and "" can't be told apart
        // afterwards.
        configurations.push_back({setup, setup.mInputMIDINodeName != nullptr ? setup.mInputMIDINodeName : ""});
        // The kept setup would otherwise hold a pointer into the plug-in's memory that may no
        // longer be valid when a test reads it. midiNodeName is the one to use.
        configurations.back().setup.mInputMIDINodeName = nullptr;
        return AAX_SUCCESS;
    }

    // Null when the shell registered no such procedure. find is used because operator[] would
    // insert an entry and isn't available on a const map.
    AAX_CreateEffectParametersProc effectProc() const
    {
        auto found = procs.find(kAAX_ProcPtrID_Create_EffectParameters);
        return found != procs.end() ? reinterpret_cast<AAX_CreateEffectParametersProc>(found->second) : nullptr;
    }
    AAX_CreateEffectGUIProc guiProc() const
    {
        auto found = procs.find(kAAX_ProcPtrID_Create_EffectGUI);
        return found != procs.end() ? reinterpret_cast<AAX_CreateEffectGUIProc>(found->second) : nullptr;
    }

    std::vector<std::string> names;
    std::vector<std::uint32_t> categories;
    std::map<AAX_CProcPtrID, void*> procs;
    std::vector<Configuration> configurations;
};

struct FakeCollection final : AAX_ICollection
{
    AAX_IEffectDescriptor* NewDescriptor() override
    {
        // The collection keeps ownership and the shell gets a plain pointer. Since the descriptors
        // are held by unique_ptr, that address stays valid when the vector grows.
        descriptors.push_back(std::make_unique<FakeDescriptor>());
        return descriptors.back().get();
    }
    AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override
    {
        // The cast is valid only for descriptors that came from NewDescriptor. Effects are kept in
        // the order of registration, and tests pick them by position.
        effects.emplace_back(effectID, static_cast<FakeDescriptor*>(descriptor));
        return AAX_SUCCESS;
    }
    AAX_Result SetManufacturerName(const char* name) override
    {
        manufacturer = name;
        return AAX_SUCCESS;
    }
    AAX_Result AddPackageName(const char* name) override
    {
        packageNames.emplace_back(name);
        return AAX_SUCCESS;
    }
    AAX_Result SetPackageVersion(std::uint32_t version) override
    {
        packageVersion = version;
        return AAX_SUCCESS;
    }

    std::vector<std::unique_ptr<FakeDescriptor>> descriptors;
    // The pointers refer to entries of descriptors, so they live only as long as this collection.
    std::vector<std::pair<std::string, FakeDescriptor*>> effects;
    std::string manufacturer;
    std::vector<std::string> packageNames;
    std::uint32_t packageVersion = 0;
};

// Answers the shell's questions about the session. Input and output share one stem format, so an
// instance is either mono or stereo on both sides.
struct FakeController final : AAX_IController
{
    AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override
    {
        *rate = sampleRate;
        return AAX_SUCCESS;
    }
    AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override
    {
        *format = stemFormat;
        return AAX_SUCCESS;
    }
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override
    {
        *format = stemFormat;
        return AAX_SUCCESS;
    }
    AAX_Result SetSignalLatency(std::int32_t samples) override
    {
        latency = samples;
        return AAX_SUCCESS;
    }

    double sampleRate = 48000.0;
    AAX_EStemFormat stemFormat = AAX_eStemFormat_Stereo;
    // A start value of -1 can be told from a reported latency of 0.
    std::int32_t latency = -1;
};

/** Records what the effect asks of the host's automation and applies value requests at once. Engine threads may
    call it, hence the lock. */
struct FakeAutomation final : AAX_IAutomationDelegate
{
    AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override
    {
        {
            // The lock ends before the effect is called below. The mutex isn't recursive, so an
            // effect that answered with another automation call on the same thread would otherwise
            // block itself.
            std::lock_guard<std::mutex> lock(mutex);
            posted.emplace_back(id, value);
        }
        // Before FakeInstance has set the effect, a request is only recorded.
        return effect != nullptr ? effect->UpdateParameterNormalizedValue(id, value) : AAX_SUCCESS;
    }
    AAX_Result TouchParameter(AAX_CParamID id) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        touched.emplace_back(id);
        return AAX_SUCCESS;
    }
    AAX_Result ReleaseParameter(AAX_CParamID id) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        released.emplace_back(id);
        return AAX_SUCCESS;
    }

    // Not owned; FakeInstance points it at its own effect.
    AAX_IEffectParameters* effect = nullptr;
    std::mutex mutex;
    std::vector<std::pair<std::string, double>> posted;
    std::vector<std::string> touched;
    std::vector<std::string> released;
};

struct FakeTransport final : AAX_ITransport
{
    AAX_Result IsTransportPlaying(bool* isPlaying) const override
    {
        *isPlaying = playing;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentTempo(double* bpm) const override
    {
        *bpm = tempo;
        return AAX_SUCCESS;
    }
    bool playing = false;
    double tempo = 120.0;
};

struct FakeMidiNode final : AAX_IMIDINode
{
    // The stream is refreshed on each call and points straight into packets, without a copy. It's
    // valid until packets is next changed, so nothing may be queued while a render call is using
    // it.
    AAX_CMidiStream* GetNodeBuffer() override
    {
        stream.mBufferSize = static_cast<std::uint32_t>(packets.size());
        stream.mBuffer = packets.data();
        return &stream;
    }
    AAX_ITransport* GetTransport() override { return transport; }

    std::vector<AAX_CMidiPacket> packets;
    AAX_CMidiStream stream;
    AAX_ITransport* transport = nullptr;
};

// Stands for the host's window. It starts without a native type, so a test that wants the editor
// opened has to set both type and ptr.
struct FakeViewContainer final : AAX_IViewContainer
{
    AAX_EViewContainer_Type GetType() const override { return type; }
    void* GetPtr() const override { return ptr; }
    AAX_Result SetViewSize(const AAX_Point& size) override
    {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    AAX_EViewContainer_Type type = AAX_eViewContainer_Type_NULL;
    void* ptr = nullptr;
    std::vector<AAX_Point> sizes;
};

/** An AAX shell library, loaded by path and kept loaded for the rest of the process, as hosts keep plug-ins. */
class ShellLibrary
{
public:
    // dlerror is read right after the failure, because it reports only the latest error and a
    // later dl call could replace it.
    explicit ShellLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ == nullptr)
            error_ = dlerror();
    }
    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Call it only when loaded() is true: with glibc a null handle makes dlsym search the whole
    // process instead of failing. A library without the entry point gives AAX_ERROR_NULL_OBJECT.
    AAX_Result describe(FakeCollection& collection) const
    {
        auto entry = reinterpret_cast<AAX_GetEffectDescriptionsProc>(dlsym(handle_, kAAX_GetEffectDescriptionsName));
        return entry != nullptr ? entry(&collection) : AAX_ERROR_NULL_OBJECT;
    }

private:
    void* handle_;
    std::string error_;
};

/** One effect instance made through the description's procedure and initialised by the host. */
class FakeInstance
{
public:
    FakeInstance(const FakeDescriptor& descriptor, AAX_EStemFormat stemFormat = AAX_eStemFormat_Stereo,
                 double sampleRate = 48000.0)
    {
        // The effect may ask for rate and format while it initialises, so both are set before
        // Initialize.
        controller.sampleRate = sampleRate;
        controller.stemFormat = stemFormat;
        midi.transport = &transport;
        if (auto create = descriptor.effectProc())
            effect.reset(create());
        // Without an effect, initResult keeps its error and guiProc stays null. Check effect
        // before using the other methods, as they don't test for it.
        if (effect == nullptr)
            return;
        // Set before Initialize, so that value requests posted during initialisation already reach
        // the effect.
        automation.effect = effect.get();
        initResult = effect->Initialize(&controller, &automation);
        guiProc = descriptor.guiProc();
    }

    int channels() const { return controller.stemFormat == AAX_eStemFormat_Mono ? 1 : 2; }

    // Queues a note-on for the next render call. The frame isn't checked against the block's
    // length, which lets tests place notes beyond the end. By the MIDI standard a velocity of 0
    // means note off.
    void noteOn(std::uint32_t frame, unsigned char note, unsigned char velocity = 100)
    {
        AAX_CMidiPacket packet;
        packet.mTimestamp = frame;
        packet.mLength = 3;
        packet.mData[0] = 0x90;
        packet.mData[1] = note;
        packet.mData[2] = velocity;
        midi.packets.push_back(packet);
    }

    /** One render call of `frames` frames; the input channels are given (silence when empty). MIDI queued with
        noteOn goes into this block. Answers the output channels. */
    std::vector<std::vector<float>> render(int frames, const std::vector<std::vector<float>>& input = {})
    {
        const std::size_t n = static_cast<std::size_t>(channels());
        // Channels that aren't given stay silent, and surplus ones are ignored by the loop below.
        // A given channel replaces the silent one whole, so it must hold at least `frames` samples
        // or the effect would read past its end.
        std::vector<std::vector<float>> in(n, std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
        for (std::size_t c = 0; c < n && c < input.size(); ++c)
            in[c] = input[c];
        // Filled with a value far outside audio range, so samples the effect failed to write stand
        // out in the result.
        std::vector<std::vector<float>> out(n, std::vector<float>(static_cast<std::size_t>(frames), 1.0e6f));
        std::vector<float*> inputs, outputs;
        for (std::size_t c = 0; c < n; ++c)
        {
            // The pointers are taken once the buffers have their final size; resizing a channel
            // after this would leave them dangling.
            inputs.push_back(in[c].data());
            outputs.push_back(out[c].data());
        }
        std::int32_t count = frames;
        AAX_SInstrumentRenderInfo info;
        info.mAudioInputs = inputs.data();
        info.mAudioOutputs = outputs.data();
        info.mNumSamples = &count;
        info.mInputNode = &midi;
        // One node serves both purposes: as input node it hands out the packets, as transport node
        // it answers GetTransport.
        info.mTransportNode = &midi;
        effect->RenderAudio(&info);
        midi.packets.clear();
        return out;
    }

    /** The parameter whose name contains `text`, or null. */
    AAX_IParameter* parameterNamed(const std::string& text) const
    {
        for (std::int32_t i = 0; i < effect->GetNumberOfParameters(); ++i)
            if (effect->GetParameter(i)->Name().find(text) != std::string::npos)
                return effect->GetParameter(i);
        return nullptr;
    }

    /** The state as a host saves it: size request, then the chunk. Empty on failure. */
    std::vector<char> saveChunk(AAX_Result* result = nullptr) const
    {
        std::uint32_t size = 0;
        AAX_Result answer = effect->GetChunkSize(AAX_FourCC('V', 'S', 'T', ' '), &size);
        std::vector<char> chunk;
        if (answer == AAX_SUCCESS)
        {
            // The chunk keeps the full reported size even if the effect fills less of it, and the
            // remainder stays zero.
            chunk.assign(size, '\0');
            answer =
                effect->GetChunk(AAX_FourCC('V', 'S', 'T', ' '), reinterpret_cast<AAX_SPlugInChunk*>(chunk.data()));
            if (answer != AAX_SUCCESS)
                chunk.clear();
        }
        // The empty vector alone doesn't say why saving failed; the optional result carries the
        // error of whichever step failed.
        if (result != nullptr)
            *result = answer;
        return chunk;
    }

    // Passes the size of the whole buffer, header included, as saveChunk returned it.
    AAX_Result loadChunk(const std::vector<char>& chunk)
    {
        return effect->SetChunk(AAX_FourCC('V', 'S', 'T', ' '), reinterpret_cast<const AAX_SPlugInChunk*>(chunk.data()),
                                static_cast<std::uint32_t>(chunk.size()));
    }

    FakeController controller;
    FakeAutomation automation;
    FakeTransport transport;
    FakeMidiNode midi;
    // Declared after the controller, automation, transport and MIDI node, so it's destroyed before
    // them and can still call them while it shuts down.
    std::unique_ptr<AAX_IEffectParameters> effect;
    AAX_CreateEffectGUIProc guiProc = nullptr;
    AAX_Result initResult = AAX_ERROR_NULL_OBJECT;
};

} // namespace aax_fake_host
