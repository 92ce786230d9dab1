#pragma once

// A minimal VST2 host for tests: loads a plug-in library with dlopen, answers the plug-in's requests, records
// them, and sends dispatcher requests by number. Header-only, so any test binary can host any of our plug-in
// libraries with it.

#include "platform/vst2/vst2_abi.h"

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kx4::vst2::testing
{

using PluginMain = AEffect* (*)(audioMasterCallback);

/** One plug-in library, loaded by absolute path and unloaded on destruction. */
class Vst2Library
{
public:
    explicit Vst2Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ == nullptr)
        {
            error_ = dlerror();
        }
    }

    ~Vst2Library()
    {
        if (handle_ != nullptr)
        {
            dlclose(handle_);
        }
    }

    Vst2Library(const Vst2Library&) = delete;
    Vst2Library& operator=(const Vst2Library&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    /** An exported entry point by name ("VSTPluginMain" or "main"), or null. */
    PluginMain entry(const char* name = "VSTPluginMain") const
    {
        return handle_ != nullptr ? reinterpret_cast<PluginMain>(dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_;
    std::string error_;
};

/** One request the plug-in sent to the host. */
struct HostRequest
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

/** The host side of one instance: fixed answers that a test may change, and the requests received. */
struct Vst2HostState
{
    std::string productString = "Voltarium Harness";
    std::string vendorString = "Voltarium";
    std::vector<std::string> capabilities = {"sendVstEvents", "receiveVstEvents", "sizeWindow"};
    VstInt32 processLevel = kVstProcessLevelRealtime;
    VstTimeInfo timeInfo{0.0, 44100.0, 0.0, 0.0, 120.0, 0.0, 0.0, 0.0, 4, 4, 0, 0, 0, kVstPpqPosValid | kVstTempoValid};
    std::function<VstIntPtr(VstInt32 index, VstIntPtr value, void* ptr, float opt)> vendorSpecific;
    /** Runs when the plug-in gives the host idle time (audioMasterIdle), as a host's own loop would run there. */
    std::function<void()> idle;
    std::vector<HostRequest> requests; // only from the test's own thread
    /** Off for plug-ins that call the host from threads of their own: `requests` is not shared between threads. */
    bool recordRequests = true;
    /** Hears every request's opcode, on whichever thread the plug-in sends it. */
    std::function<void(VstInt32 opcode)> heard;

    bool received(VstInt32 opcode) const
    {
        for (const auto& request : requests)
        {
            if (request.opcode == opcode)
            {
                return true;
            }
        }
        return false;
    }

    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        if (heard)
        {
            heard(opcode);
        }
        if (recordRequests)
        {
            requests.push_back({opcode, index, value, opt});
        }
        switch (opcode)
        {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterGetProductString:
            return copyName(productString, ptr);
        case audioMasterGetVendorString:
            return copyName(vendorString, ptr);
        case audioMasterCanDo:
            for (const auto& capability : capabilities)
            {
                if (ptr != nullptr && capability == static_cast<const char*>(ptr))
                {
                    return 1;
                }
            }
            return 0;
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&timeInfo);
        case audioMasterGetCurrentProcessLevel:
            return processLevel;
        case audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(timeInfo.sampleRate);
        case audioMasterVendorSpecific:
            return vendorSpecific ? vendorSpecific(index, value, ptr, opt) : 0;
        case audioMasterWantMidi:
            return 1;
        case audioMasterIdle:
            if (idle)
            {
                idle();
            }
            return 0;
        default:
            return 0;
        }
    }

private:
    // Like hosts that allow long names, the name is written whole (up to 255 characters): plug-ins must pass a
    // roomy buffer, as AudioEffectX does.
    static VstIntPtr copyName(const std::string& name, void* ptr)
    {
        if (ptr == nullptr || name.empty())
        {
            return 0;
        }
        copyVstString(static_cast<char*>(ptr), name.c_str(), 255);
        return 1;
    }
};

/** One plug-in instance made through the entry point; effClose is sent on destruction unless close() was. */
class Vst2Instance
{
public:
    /** `hostState` gives the host's answers from the first request on (the plug-in asks during construction). */
    explicit Vst2Instance(PluginMain main, Vst2HostState hostState = {}) : host(std::move(hostState))
    {
        if (main != nullptr)
        {
            constructing() = &host;
            effect_ = main(&hostCallback);
            constructing() = nullptr;
            if (effect_ != nullptr)
            {
                effect_->user = &host;
            }
        }
    }

    ~Vst2Instance() { close(); }

    Vst2Instance(const Vst2Instance&) = delete;
    Vst2Instance& operator=(const Vst2Instance&) = delete;

    AEffect* effect() const { return effect_; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const
    {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }

    /** The text a request writes into a zeroed buffer, larger than any the interface allows. */
    std::string text(VstInt32 opcode, VstInt32 index = 0) const
    {
        char buffer[512] = {};
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }

    VstIntPtr canDo(const char* capability) const { return dispatch(effCanDo, 0, 0, const_cast<char*>(capability)); }

    /** Sends effClose; answers what the plug-in answered, 0 when already closed. */
    VstIntPtr close()
    {
        VstIntPtr result = 0;
        if (effect_ != nullptr)
        {
            result = dispatch(effClose);
            effect_ = nullptr;
        }
        return result;
    }

    Vst2HostState host;

private:
    static Vst2HostState*& constructing()
    {
        thread_local Vst2HostState* state = nullptr;
        return state;
    }

    // Until the entry point returns, the instance's AEffect is unknown to us; requests made during construction
    // go to the host under construction.
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
    {
        Vst2HostState* state =
            effect != nullptr && effect->user != nullptr ? static_cast<Vst2HostState*>(effect->user) : constructing();
        if (state == nullptr)
        {
            return opcode == audioMasterVersion ? kVstVersion : 0;
        }
        return state->answer(opcode, index, value, ptr, opt);
    }

    AEffect* effect_ = nullptr;
};

/** Fixed event storage for one block of MIDI. */
class MidiBlock
{
public:
    void add(VstInt32 frame, unsigned char status, unsigned char data1, unsigned char data2)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = frame;
        event.midiData[0] = status;
        event.midiData[1] = data1;
        event.midiData[2] = data2;
        midi_.push_back(event);
    }

    /** A VstEvents record pointing at the stored events; valid until the next add. */
    VstEvents* events()
    {
        // The list is as long as numEvents, so it lives in word-aligned storage of that size.
        const std::size_t bytes = sizeof(VstEvents) + midi_.size() * sizeof(VstEvent*);
        storage_.assign(bytes / sizeof(VstIntPtr) + 1, 0);
        auto* list = reinterpret_cast<VstEvents*>(storage_.data());
        list->numEvents = static_cast<VstInt32>(midi_.size());
        VstEvent** slots = list->events;
        for (std::size_t i = 0; i < midi_.size(); ++i)
        {
            slots[i] = reinterpret_cast<VstEvent*>(&midi_[i]);
        }
        return list;
    }

private:
    std::vector<VstMidiEvent> midi_;
    std::vector<VstIntPtr> storage_;
};

} // namespace kx4::vst2::testing
