#pragma once

#include "duredod4/ports/diagnostics.h"
#include "duredod4/ports/io_registration.h"
#include "duredod4/ports/module_base.h"

#include <cstddef>
#include <cstdint>

// Audio ports: fixed 256-sample buffers inside the module object. An input never copies; it reads its producer's
// buffer in place, or the shared silent buffer while unconnected.

namespace nd4
{

// Audio output (kind 1).
struct OutputBuffer
{
    // Set by the owner right after construction when its body may compute sample 0 alone while no audio input
    // reads the buffer.
    bool constantCapable;
    // Audio inputs currently reading this buffer as a source other than their default. CV readers are not counted:
    // they read sample 0 only.
    uint64_t consumerCount;
    float samples[kAudioBufferSize];
    // How many leading samples are known to be 0.
    uint64_t silentPrefix;

    // Unregistered and silent.
    constexpr OutputBuffer() noexcept
        : constantCapable(false), consumerCount(0), samples{}, silentPrefix(kAudioBufferSize)
    {}

    // Silent when `fill` is 0; otherwise every sample holds `fill`. Registers itself when owner and name are given.
    OutputBuffer(ModuleBase* owner, const char* name, float fill) : OutputBuffer()
    {
        if (fill != 0.0f)
        {
            for (float& sample : samples)
            {
                sample = fill;
            }
            silentPrefix = 0;
        }
        if (owner != nullptr && name != nullptr)
        {
            RegisterOutputBuffer(*owner, *this, name);
        }
    }

    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // After the body wrote its block.
    void MarkWritten() noexcept { silentPrefix = 0; }

    // Makes the whole buffer silent, clearing it only when it is not already known to be silent, so a silent
    // output costs one clearing and nothing on later blocks. Blocks never exceed the buffer, so the whole buffer
    // is always the span to clear.
    void WriteSilence(std::size_t frames) noexcept
    {
        (void)frames;
        if (silentPrefix < kAudioBufferSize)
        {
            for (float& sample : samples)
            {
                sample = 0.0f;
            }
            silentPrefix = kAudioBufferSize;
        }
    }

    // True when the body may compute sample 0 alone: no audio input reads this buffer.
    bool NeedsFirstSampleOnly() const noexcept { return constantCapable && consumerCount == 0; }
};

// Default source of every audio input: 256 zeros, never written.
extern OutputBuffer SilentOutputBuffer;

// Audio input (kind 0). Every read goes through the resolved input: the end of the `forward` chain.
struct InputBuffer
{
    // When set, reads take their samples (or, for a CV feed, their single value) from here.
    const float* overridePtr;
    OutputBuffer* defaultSource;
    OutputBuffer* source;
    // True while fed by a single CV value through overridePtr.
    bool varSource;
    // When set, this input reads whatever the designated input reads.
    InputBuffer* forward;
    // Only a hybrid input may be fed by a CV value.
    bool hybrid;

    InputBuffer() noexcept
        : overridePtr(nullptr), defaultSource(&SilentOutputBuffer), source(&SilentOutputBuffer), varSource(false),
          forward(nullptr), hybrid(false)
    {}

    InputBuffer(ModuleBase* owner, const char* name) : InputBuffer()
    {
        if (owner != nullptr && name != nullptr)
        {
            RegisterInputBuffer(*owner, *this, name);
        }
    }

    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

    // The input whose state every read uses.
    const InputBuffer& Resolved() const noexcept
    {
        const InputBuffer* input = this;
        while (input->forward != nullptr)
        {
            input = input->forward;
        }
        return *input;
    }

    const float* Samples() const noexcept
    {
        const InputBuffer& r = Resolved();
        return r.overridePtr != nullptr ? r.overridePtr : r.source->samples;
    }

    // True when the first `frames` samples are known to be 0 (or the fed value is 0).
    bool IsSilent(std::size_t frames) const noexcept
    {
        const InputBuffer& r = Resolved();
        if (r.varSource)
        {
            return *r.overridePtr == 0.0f;
        }
        return r.source != nullptr && r.source->silentPrefix >= frames;
    }

    // Something audio-rate feeds the input: an override or a producer buffer, but not a single CV value.
    bool IsAudioConnected() const noexcept
    {
        const InputBuffer& r = Resolved();
        return (r.overridePtr != nullptr || r.source != r.defaultSource) && !(r.hybrid && r.varSource);
    }

    // A hybrid input fed by one CV value for the whole block (the value is FedValue()).
    bool IsFedByValue() const noexcept
    {
        const InputBuffer& r = Resolved();
        return r.hybrid && r.varSource;
    }

    float FedValue() const noexcept { return *Resolved().overridePtr; }

    // 1 when audio-connected, else 0: walking Samples() with this step reads one value for the whole block when
    // nothing audio-rate is connected (sample 0 of the default source, or the fed value).
    std::size_t ReadStep() const noexcept { return IsAudioConnected() ? 1 : 0; }

    // The engine's audio connection.
    void SetSource(OutputBuffer* buffer) noexcept
    {
        forward = nullptr;
        overridePtr = nullptr;
        ReleaseSource();
        source = buffer;
        if (buffer != nullptr && buffer != defaultSource)
        {
            ++buffer->consumerCount;
        }
        varSource = false;
    }

    // The engine's feeding of a hybrid input from a CV value, repeated every block while the feed lasts. A plain
    // input is reset to its default source instead, with a message.
    void SetVarSource(const float* valuePtr) noexcept
    {
        forward = nullptr;
        if (!hybrid)
        {
            ResetSource();
            ReportLine(kVarSourceOnPlainInputMessage);
            return;
        }
        if (source != defaultSource)
        {
            ReleaseSource();
            source = defaultSource;
        }
        overridePtr = valuePtr;
        varSource = true;
    }

    // The engine's disconnection.
    void ResetSource() noexcept
    {
        forward = nullptr;
        overridePtr = nullptr;
        ReleaseSource();
        source = defaultSource;
        varSource = false;
    }

    // Lets this input read whatever `other` reads (composites use it for shared inputs of embedded objects).
    void Forward(InputBuffer* other) noexcept { forward = other; }

private:
    void ReleaseSource() noexcept
    {
        if (source != nullptr && source != defaultSource)
        {
            --source->consumerCount;
        }
    }
};

// An audio input that also accepts a CV value as its source.
struct HybridInputBuffer : InputBuffer
{
    HybridInputBuffer() noexcept { hybrid = true; }
    HybridInputBuffer(ModuleBase* owner, const char* name) : InputBuffer(owner, name) { hybrid = true; }
};

static_assert(sizeof(HybridInputBuffer) == sizeof(InputBuffer), "arrays mix both kinds at one stride");

} // namespace nd4
