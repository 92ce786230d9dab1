#pragma once

// A graph at one sample rate whose modules come from the module factory, rendered block by block.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/module.h"
#include "core/module_factory.h"

namespace OscillatorsTest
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

    void Connect(Voltarium::Module& producer, const char* output, Voltarium::Module& consumer, const char* input)
    {
        ASSERT_TRUE(state.Connect(&producer, output, &consumer, input, 0));
    }

    /** Renders `blocks` blocks and collects the samples of one audio output. */
    std::vector<float> Collect(const nd4::OutputBuffer& output, std::size_t blocks)
    {
        std::vector<float> samples;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            state.RenderBlock();
            samples.insert(samples.end(), output.samples, output.samples + state.GetBlockLength());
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

} // namespace OscillatorsTest
