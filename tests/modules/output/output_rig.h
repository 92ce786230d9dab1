#pragma once

// A graph whose modules come from the module factory, rendered block by block the way the engine does it: the
// host's output buffers are offered first ("io.setOutputBuffers"), the block's host MIDI is placed in the graph's
// per-block MIDI, then every module runs once.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/module.h"
#include "core/module_factory.h"
#include "duredod4/midi_ports.h"

namespace OutputTest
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

    void Connect(Voltarium::Module& producer, const char* output, Voltarium::Module& consumer, const char* input)
    {
        ASSERT_TRUE(state.Connect(&producer, output, &consumer, input, 0)) << output << " -> " << input;
    }

    /** One block with these host events; answers whether an output module took the host buffers (the engine
        renders nothing otherwise). The host buffers hold the block's frames afterwards. */
    bool Run(std::initializer_list<nd4::MidiEvent> events = {}, std::size_t hostChannels = 2)
    {
        float* channels[] = {hostLeft, hostRight};
        if (!state.OfferOutputBuffers(channels, hostChannels))
        {
            return false;
        }
        nd4::OutputMidi& midi = state.GetMidiOutput();
        midi.Clear();
        for (const nd4::MidiEvent& event : events)
        {
            midi.Append(event);
        }
        state.RenderBlock();
        return true;
    }

    std::size_t BlockLength() const { return static_cast<std::size_t>(state.GetBlockLength()); }

    Voltarium::SynthState state;
    float hostLeft[256] = {};
    float hostRight[256] = {};
};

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

} // namespace OutputTest
