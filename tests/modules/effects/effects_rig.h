#pragma once

// A graph at one sample rate whose modules come from the module factory, fed from host input buffers and rendered
// block by block; plus plain buffers that stand in for producers when a DSP object is driven on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/module.h"
#include "core/module_factory.h"
#include "duredod4/duredod4.h"

namespace EffectsTest
{

class Rig
{
public:
    explicit Rig(float sampleRate) : state(sampleRate) {}

    /** A module of a registered type, added to the graph, which then holds the only references. */
    Voltarium::Module& Create(const std::string& type)
    {
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(type, state);
        if (module == nullptr)
        {
            ADD_FAILURE() << "no module type " << type;
            std::abort();
        }
        module->Release();
        return *module;
    }

    void Connect(Voltarium::Module& producer, const char* output, Voltarium::Module& consumer, const char* input,
                 std::int64_t modulationIndex = 0)
    {
        ASSERT_TRUE(state.Connect(&producer, output, &consumer, input, modulationIndex));
    }

    std::size_t BlockLength() const { return state.GetBlockLength(); }

    /** Renders one block; when host input is given (per channel, at least `offset` + one block long) its frames
        from `offset` are handed to the audio-input modules first, as the engine does. */
    void Render(std::vector<std::vector<float>>* hostInput = nullptr, std::size_t offset = 0)
    {
        if (hostInput != nullptr)
        {
            float* channels[2] = {};
            for (std::size_t c = 0; c < hostInput->size() && c < 2; ++c)
            {
                channels[c] = (*hostInput)[c].data() + offset;
            }
            state.SetInputBuffers(channels, hostInput->size());
        }
        state.RenderBlock();
    }

    /** Renders whole blocks over the host input (both channels the same length) and collects one output. */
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

    Voltarium::SynthState state;
};

template <typename Dsp>
Dsp& DspOf(Voltarium::Module& module)
{
    return static_cast<Dsp&>(*module._dsp);
}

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
