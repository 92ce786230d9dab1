#pragma once

// The shared module rig fed from host input buffers block by block, plus plain buffers that stand in for producers
// when a DSP object is driven on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "duredod4/duredod4.h"
#include "support/module_rig.h"

namespace EffectsTest
{

/** The shared module rig, plus host input handed over each block and wires into modulation slots. */
class Rig : public VoltariumTest::ModuleRig
{
public:
    using ModuleRig::Connect;
    using ModuleRig::ModuleRig;
    using ModuleRig::Run;

    /** A wire into modulation slot `modulationIndex` (1 to 4) of a CV input. */
    bool Connect(Voltarium::Module& producer, const char* output, Voltarium::Module& consumer, const char* input,
                 std::int64_t modulationIndex)
    {
        const bool connected = state.Connect(&producer, output, &consumer, input, modulationIndex);
        EXPECT_TRUE(connected) << output << " -> " << input << " " << modulationIndex;
        return connected;
    }

    /** Renders one block; when host input is given (per channel, at least `offset` + one block long) its frames
        from `offset` are handed to the audio-input modules first, as the engine does. */
    void Render(std::vector<std::vector<float>>* hostInput = nullptr, std::size_t offset = 0)
    {
        if (hostInput != nullptr)
        {
            float* channels[3] = {};
            for (std::size_t c = 0; c < hostInput->size() && c < 3; ++c)
            {
                channels[c] = (*hostInput)[c].data() + offset;
            }
            state.SetInputBuffers(channels, hostInput->size());
        }
        state.RenderBlock();
    }

    /** Renders whole blocks over the host input (every channel the same length) and collects one output. */
    std::vector<float> Run(std::vector<std::vector<float>>& hostInput, const nd4::OutputBuffer& output)
    {
        std::vector<float> samples;
        const std::size_t frames = hostInput[0].size() / BlockLength() * BlockLength();
        for (std::size_t offset = 0; offset < frames; offset += BlockLength())
        {
            Render(&hostInput, offset);
            samples.insert(samples.end(), output.samples, output.samples + BlockLength());
        }
        return samples;
    }
};

using VoltariumTest::DspOf;

/** A producer's output buffer holding one value in every sample. */
struct ConstantSource
{
    nd4::OutputBuffer buffer;

    explicit ConstantSource(float value = 0.0f) { Set(value); }

    void Set(float value)
    {
        for (float& sample : buffer.samples)
        {
            sample = value;
        }
        buffer.silentPrefix = value == 0.0f ? nd4::kAudioBufferSize : 0;
    }
};

inline bool AllFinite(const float* samples, std::size_t frames)
{
    for (std::size_t i = 0; i < frames; ++i)
    {
        if (!std::isfinite(samples[i]))
        {
            return false;
        }
    }
    return true;
}

} // namespace EffectsTest
