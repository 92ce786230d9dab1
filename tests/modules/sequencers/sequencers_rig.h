#pragma once

// A graph whose modules come from the module factory, rendered block by block, with short accessors for the
// values a test sets and reads by port name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/module.h"
#include "core/module_factory.h"

namespace SequencersTest
{

class Rig
{
public:
    explicit Rig(float sampleRate = 48000.0f) : state(sampleRate) {}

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

    bool Connect(Voltarium::Module& producer, const char* output, Voltarium::Module& consumer, const char* input)
    {
        return state.Connect(&producer, output, &consumer, input, 0);
    }

    /** One internal block: every module runs once. */
    void Run(int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
        {
            state.RenderBlock();
        }
    }

    Voltarium::SynthState state;
};

/** The own value of a CV input (knob, switch, button or unwired jack), taken at the next block without the
    knobs' slewing. */
inline void Set(Voltarium::Module& module, const char* input, float value)
{
    module.SetInputValue(input, value);
    if (Voltarium::VarInputDesc* desc = module.GetVarInputDesc(input))
    {
        desc->restart = true;
    }
}

inline float Out(Voltarium::Module& module, const char* output)
{
    const float* value = module.GetCVOutputValuePointer(output);
    EXPECT_NE(value, nullptr) << output;
    return value != nullptr ? *value : 0.0f;
}

inline float Led(Voltarium::Module& module, const char* led)
{
    const float* value = module.GetLedValuePointer(led);
    EXPECT_NE(value, nullptr) << led;
    return value != nullptr ? *value : 0.0f;
}

template <typename Dsp>
Dsp& DspOf(Voltarium::Module& module)
{
    return static_cast<Dsp&>(*module._dsp);
}

} // namespace SequencersTest
