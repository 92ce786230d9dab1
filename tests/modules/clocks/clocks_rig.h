#pragma once

// A graph at one sample rate whose modules come from the module factory, rendered block by block, with short
// accessors for the values a test sets and reads by port name.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/module.h"
#include "core/module_factory.h"
#include "core/standalone_flag.h"

namespace ClocksTest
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

    /** One internal block: every module runs once. */
    void Run() { state.RenderBlock(); }

    std::uint64_t BlockLength() const { return state.GetBlockLength(); }
    float BlockRate() const { return state.GetSampleRate() / static_cast<float>(state.GetBlockLength()); }
    Voltarium::SynthState::TransportInfo& Transport() { return state.GetTransport(); }

    Voltarium::SynthState state;
};

/** The own value of a CV input (knob, switch or unwired jack); knobs take it without slewing before the first
    block only. */
inline void Set(Voltarium::Module& module, const char* input, float value)
{
    module.SetInputValue(input, value);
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

/** Sets the process-wide standalone flag for one scope. */
class StandaloneScope
{
public:
    StandaloneScope() { Voltarium::SetStandaloneFlag(true); }
    ~StandaloneScope() { Voltarium::SetStandaloneFlag(false); }
    StandaloneScope(const StandaloneScope&) = delete;
    StandaloneScope& operator=(const StandaloneScope&) = delete;
};

} // namespace ClocksTest
