#pragma once

// A graph whose modules come from the module factory, rendered block by block the way the engine does it, with
// short accessors for the values a test sets and reads by port name. Module test folders build on it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/module.h"
#include "core/module_factory.h"
#include "duredod4/ports/midi_ports.h"

namespace VoltariumTest
{

class ModuleRig
{
public:
    explicit ModuleRig(float sampleRate = 48000.0f) : state(sampleRate) {}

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

    /** A module of a class the test defines itself, added to the graph. */
    template <typename T>
    T& Add()
    {
        T* module = Voltarium::CreateModuleObject<T>(state);
        state.AddModule(module);
        module->Release();
        return *module;
    }

    /** A cable the test expects the graph to accept. */
    bool Connect(Voltarium::Module& producer, const char* output, Voltarium::Module& consumer, const char* input)
    {
        const bool connected = state.Connect(&producer, output, &consumer, input, 0);
        EXPECT_TRUE(connected) << output << " -> " << input;
        return connected;
    }

    /** Internal blocks in which every module runs once, without host buffers. */
    void Run(std::size_t blocks = 1)
    {
        for (std::size_t b = 0; b < blocks; ++b)
            state.RenderBlock();
    }

    /** One block with these host events, offering the host buffers first; answers whether an output module took
        them (the engine renders nothing otherwise). The host buffers hold the block's frames afterwards. */
    bool RunWithHost(std::initializer_list<nd4::MidiEvent> events = {}, std::size_t hostChannels = 2)
    {
        return RunWithHost(std::span<const nd4::MidiEvent>(events.begin(), events.size()), hostChannels);
    }
    bool RunWithHost(std::span<const nd4::MidiEvent> events, std::size_t hostChannels = 2)
    {
        float* channels[] = {hostLeft, hostRight};
        if (!state.OfferOutputBuffers(channels, hostChannels))
            return false;
        nd4::OutputMidi& midi = state.GetMidiOutput();
        midi.Clear();
        for (const nd4::MidiEvent& event : events)
            midi.Append(event);
        state.RenderBlock();
        return true;
    }

    std::size_t BlockLength() const { return static_cast<std::size_t>(state.GetBlockLength()); }
    float BlockRate() const { return state.GetSampleRate() / static_cast<float>(state.GetBlockLength()); }
    Voltarium::SynthState::TransportInfo& Transport() { return state.GetTransport(); }

    Voltarium::SynthState state;
    float hostLeft[nd4::kAudioBufferSize] = {};
    float hostRight[nd4::kAudioBufferSize] = {};
};

/** Every type the factory can create, the system ones included, each once in ascending order. */
inline std::vector<std::string> RegisteredTypes()
{
    const Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    std::vector<std::string> collections = factory.GetCollections();
    collections.push_back("_INTERNAL_");
    std::set<std::string> types;
    for (const std::string& collection : collections)
        for (const std::string& type : factory.GetTypeNamesForCollection(collection))
            types.insert(type);
    return {types.begin(), types.end()};
}

/** The own value of a CV input (knob, switch or unwired jack), or an audio input's attenuator; knobs slew to it. */
inline void Set(Voltarium::Module& module, const char* input, float value)
{
    module.SetInputValue(input, value);
}

/** As Set, but taken at the next block without the knobs' slewing. */
inline void SetNow(Voltarium::Module& module, const char* input, float value)
{
    module.SetInputValue(input, value);
    if (Voltarium::VarInputDesc* desc = module.GetVarInputDesc(input))
        desc->restart = true;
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

inline const nd4::OutputBuffer& Buffer(Voltarium::Module& module, const char* output)
{
    return module.GetDSPBase()->GetOutputBuffer(module.GetDSPBase()->GetIOIdByName(output));
}

inline float Sample(Voltarium::Module& module, const char* output, std::size_t i = 0)
{
    return Buffer(module, output).samples[i];
}

template <typename Dsp>
Dsp& DspOf(Voltarium::Module& module)
{
    return static_cast<Dsp&>(*module.GetDSPBase());
}

inline nd4::MidiEvent NoteOn(std::uint8_t note, std::uint8_t velocity = 100)
{
    return nd4::MidiEvent::Make(0x90, note, velocity);
}

inline nd4::MidiEvent NoteOff(std::uint8_t note)
{
    return nd4::MidiEvent::Make(0x80, note, 0);
}

inline nd4::MidiEvent Controller(std::uint8_t number, std::uint8_t value)
{
    return nd4::MidiEvent::Make(0xB0, number, value);
}

} // namespace VoltariumTest
