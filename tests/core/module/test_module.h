#pragma once

// A small module used by the tests: its nd4 class has one port of every kind (and arrays of the kinds that have
// them), its wrapper declares them all and takes every engine service.

#include <cstring>
#include <memory>
#include <string>

#include "core/module.h"

namespace VoltariumTest
{

/** Passes its audio input through at the level of "inLevel", copies its MIDI and reports the level on its CV
    output and LED. Host input handed to it with "io.setInputBuffers" replaces the audio input. */
class TestDsp final : public nd4::Module<TestDsp>
{
public:
    explicit TestDsp(float rate) : nd4::Module<TestDsp>(rate) { inHybrid.hybrid = true; }

    nd4::InputVar inLevel{this, "inLevel", 2.5f};
    nd4::InputVar inMode{this, "inMode", 0.0f};
    nd4::CVInputArray<2> inCV{this, "inCV", 1.0f};
    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::HybridInputBuffer inHybrid{this, "inHybrid"};
    nd4::AudioInputArray<2> inStereo{this, "inStereo"};
    nd4::InputMidi inMidi{this, "inMidi"};
    nd4::OutputVar outLevel{this, "outLevel", 0.0f};
    nd4::OutputLed outLed{this, "outLed", 0.0f};
    nd4::LedOutputArray<3> outLeds{this, "outLeds"};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::AudioOutputArray<2> outStereo{this, "outStereo"};
    nd4::OutputMidi outMidi{this, "outMidi"};

    const float* hostInput = nullptr;

    void ProcessBlock(std::size_t frames) noexcept
    {
        resetPending = false;
        const float level = inLevel.Read();
        const float* in = hostInput != nullptr ? hostInput : inAudio.Samples();
        const std::size_t step = hostInput != nullptr ? 1 : inAudio.ReadStep();
        for (std::size_t i = 0; i < frames; ++i)
        {
            outAudio.samples[i] = in[i * step] * level;
        }
        outAudio.MarkWritten();
        outLevel.value = level;
        outLed.Update(level);
        outMidi.Clear();
        for (const nd4::MidiEvent& event : inMidi.Events())
        {
            outMidi.Append(event);
        }
    }

    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    int Message(const char* key, double value, void* pointer) override
    {
        if (std::strcmp(key, "io.setInputBuffers") != 0)
        {
            return 0;
        }
        hostInput = nullptr;
        if (pointer == nullptr || (value != 1.0 && value != 2.0))
        {
            return 0;
        }
        hostInput = static_cast<float**>(pointer)[0];
        return 1;
    }
};

class TestModule final : public Voltarium::ModuleWrapper<TestDsp>,
                         public Voltarium::AudioInputModule,
                         public Voltarium::MidiInputModule,
                         public Voltarium::ExternalSyncModule,
                         public Voltarium::GlobalMidiSettingsConsumer
{
public:
    using ModuleWrapper::ModuleWrapper;

    void FillIO() override
    {
        TestDsp& dsp = GetDSP();
        DeclareKnob("Level", dsp.inLevel, 0.0f, 10.0f, 5.0f);
        DeclareSelector("Mode", dsp.inMode, {0.0f, 1.0f, 2.0f});
        DeclareCVInput("CV 1", dsp.inCV[0]);
        DeclareCVInput("CV 2", dsp.inCV[1]);
        DeclareAudioInput("In", dsp.inAudio);
        DeclareAudioInput("Hybrid", dsp.inHybrid);
        DeclareStereoAudioInput("Stereo", dsp.inStereo);
        DeclareMidiInput("MIDI", dsp.inMidi);
        DeclareCVOutput("Level", dsp.outLevel);
        DeclareLed("Active", dsp.outLed);
        DeclareLedArray("Step", dsp.outLeds);
        DeclareAudioOutput("Out", dsp.outAudio);
        DeclareStereoAudioOutput("Out", dsp.outStereo);
        DeclareMidiOutput("MIDI", dsp.outMidi);

        SetupMultiChannel(dsp.inStereo[0], dsp.inStereo[1]);
        SetupMultiChannel("outStereo1", "outStereo2");
        SetIsStereoFriendly(dsp.inStereo);
        DeclareRenamedIO("inSignal", "inAudio");
        DeclareRenamedIO("inGain", "inLevel");
        SetAutomationList(&kAutomation);
    }

    nd4::InputMidi* GetMidiInput() override { return &GetDSP().inMidi; }

    void SetTransport(const Voltarium::SynthState::TransportInfo* transport) override { this->transport = transport; }

    void SetGlobalMidiSettings(const Voltarium::GlobalMidiSettings* settings) override { midiSettings = settings; }

    const Voltarium::SynthState::TransportInfo* transport = nullptr;
    const Voltarium::GlobalMidiSettings* midiSettings = nullptr;

    static inline const std::vector<std::string> kAutomation{"inLevel"};
};

/** Drops the test's reference when the pointer goes. */
struct Releaser
{
    void operator()(Voltarium::RC* object) const { object->Release(); }
};

template <typename T>
using ModulePtr = std::unique_ptr<T, Releaser>;

/** A module as its type's creator makes it: constructed, declared, inputs wired to their own storage. */
template <typename T>
ModulePtr<T> Make(Voltarium::SynthState& state)
{
    return ModulePtr<T>(Voltarium::CreateModuleObject<T>(state));
}

/** A graph for modules to live in. */
inline std::unique_ptr<Voltarium::SynthState> NewState()
{
    return std::make_unique<Voltarium::SynthState>(48000.0f);
}

} // namespace VoltariumTest
