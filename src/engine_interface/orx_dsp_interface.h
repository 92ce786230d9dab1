#pragma once

#include <cstdint>

#include "engine_interface/midi_event_list.h"
#include "engine_interface/process_time_info.h"

/** The interface through which the plug-in kernel drives an engine without knowing its class.

    Every operation has a default, so an engine overrides only what it needs. An engine that overrides nothing
    renders silence on its first two output channels, has no parameters, no output values, no latency, and
    handles no special request. */
class OrxDSPInterface
{
public:
    /** Special request codes the kernel and the scripts send. */
    enum SpecialRequestCode : int
    {
        kRequestLuaState = 10,            ///< in: the instance's lua_State*
        kRequestParameterController = 11, ///< in: the kernel's parameter controller
        kRequestPatchText = 2300,         ///< out: std::string* receiving the running patch
        kRequestLoadPatch = 2400,         ///< in: std::string* patch text; out: std::string* first warning
        kRequestCableOpacity = 2500,      ///< out: pointer to a 64-bit level 0-255
    };

    virtual ~OrxDSPInterface() = default;

    /** Prepares the engine for a sample rate; answers success. */
    virtual bool Initialize(float sampleRate);
    virtual void Terminate();

    virtual std::uint64_t GetNumParameters();
    /** The host sees the first this many parameters. */
    virtual std::uint64_t GetNumAutomatedParameters();
    /** Plain (not normalised) value of parameter `index`, counted from 0. */
    virtual float GetParameter(std::uint64_t index);
    virtual void SetParameter(std::uint64_t index, float value);

    /** Values the engine publishes after each processing call (meters and the like). */
    virtual std::uint64_t GetNumOutputFloats();
    virtual float GetOutputFloat(std::uint64_t index);

    virtual void SamplingRateChanged(float sampleRate);
    /** True when the engine keeps its state across a sample-rate change. */
    virtual bool HandlesSamplingRateChange();
    /** Delay between input and output, in frames. */
    virtual std::uint64_t GetLatency();

    /** Renders `frames` frames. `midi` may be null; `reserved` is 0; `timeInfo` may be null when the host gives
        no transport. Runs on the audio thread: it must not block, allocate or throw. */
    virtual std::int64_t Process(MidiEventList* midi, void* reserved, float** inputs, float** outputs,
                                 std::uint64_t frames, std::uint64_t inputCount, std::uint64_t outputCount,
                                 ProcessTimeInfo* timeInfo) noexcept;

    /** Numbered request outside the interface; answers 0 when the code is not handled. */
    virtual int SpecialRequest(int code, void* in, void* out);
};
