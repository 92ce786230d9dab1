#pragma once

// Small modules for exercising the graph: a settable source, a ramp oscillator, an audio/CV pass-through, a
// two-input summer, a host-input and a host-output module, a MIDI pass-through and an LED-only module.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/module.h"

namespace GraphTest
{

/** Records which modules ran, in order (test code only: it allocates). */
struct RunLog
{
    std::vector<int> order;
};

/** Shared by every test DSP class: an optional run log and a tag. */
struct Logged
{
    RunLog* log = nullptr;
    int tag = 0;
    void Record()
    {
        if (log != nullptr)
            log->order.push_back(tag);
    }
};

/** Outputs its knob value as CV and as a constant audio block. */
class SourceDsp final : public nd4::Module<SourceDsp>, public Logged
{
public:
    explicit SourceDsp(float rate) : nd4::Module<SourceDsp>(rate) {}

    nd4::InputVar inValue{this, "inValue", 0.0f};
    nd4::OutputVar outCV{this, "outCV", 0.0f};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};

    void ProcessBlock(std::size_t frames) noexcept
    {
        resetPending = false;
        const float value = inValue.Read();
        outCV.value = value;
        for (std::size_t i = 0; i < frames; ++i)
            outAudio.samples[i] = value;
        outAudio.MarkWritten();
        Record();
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

/** A sawtooth whose per-sample increment is its CV input: a signal that depends on every block boundary. */
class RampDsp final : public nd4::Module<RampDsp>
{
public:
    explicit RampDsp(float rate) : nd4::Module<RampDsp>(rate) {}

    nd4::InputVar inRate{this, "inRate", 0.01f};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::OutputVar outCV{this, "outCV", 0.0f};

    void ProcessBlock(std::size_t frames) noexcept
    {
        const float increment = inRate.Read();
        for (std::size_t i = 0; i < frames; ++i)
        {
            phase += increment;
            phase -= std::floor(phase);
            outAudio.samples[i] = phase - 0.5f;
        }
        outAudio.MarkWritten();
        outCV.value = phase * 10.0f;
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    float phase = 0.0f;
};

/** out = audio input + hybrid input; outCV = CV input. */
class PassDsp final : public nd4::Module<PassDsp>, public Logged
{
public:
    explicit PassDsp(float rate) : nd4::Module<PassDsp>(rate) {}

    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::HybridInputBuffer inHybrid{this, "inHybrid"};
    nd4::InputVar inCV{this, "inCV", 0.0f};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::OutputVar outCV{this, "outCV", 0.0f};

    void ProcessBlock(std::size_t frames) noexcept
    {
        const float* a = inAudio.Samples();
        const float* h = inHybrid.Samples();
        const std::size_t stepA = inAudio.ReadStep();
        const std::size_t stepH = inHybrid.ReadStep();
        for (std::size_t i = 0; i < frames; ++i)
            outAudio.samples[i] = a[i * stepA] + h[i * stepH];
        outAudio.MarkWritten();
        outCV.value = inCV.Read();
        Record();
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

/** out = inA + inB; inB reads a constant 1.0 while unwired (a default level other than silence). */
class MixDsp final : public nd4::Module<MixDsp>, public Logged
{
public:
    explicit MixDsp(float rate) : nd4::Module<MixDsp>(rate) { inB.defaultSource = inB.source = &unity; }

    nd4::InputBuffer inA{this, "inA"};
    nd4::InputBuffer inB{this, "inB"};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::OutputBuffer unity{nullptr, nullptr, 1.0f};

    void ProcessBlock(std::size_t frames) noexcept
    {
        const float* a = inA.Samples();
        const float* b = inB.Samples();
        for (std::size_t i = 0; i < frames; ++i)
            outAudio.samples[i] = a[i * inA.ReadStep()] + b[i * inB.ReadStep()];
        outAudio.MarkWritten();
        Record();
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

/** The host-output module: takes the output channels and writes its two inputs there. */
class SinkDsp final : public nd4::Module<SinkDsp>, public Logged
{
public:
    explicit SinkDsp(float rate) : nd4::Module<SinkDsp>(rate) {}

    nd4::AudioInputArray<2> inSignal{this, "inSignal"};
    float* host[2] = {nullptr, nullptr};
    std::size_t channels = 0;
    bool acceptsBuffers = true;

    void ProcessBlock(std::size_t frames) noexcept
    {
        for (std::size_t ch = 0; ch < channels; ++ch)
        {
            const float* in = inSignal[ch].Samples();
            const std::size_t step = inSignal[ch].ReadStep();
            for (std::size_t i = 0; i < frames; ++i)
                host[ch][i] = in[i * step];
        }
        Record();
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    int Message(const char* key, double value, void* pointer) override
    {
        if (!nd4::IsMessageKey(key, nd4::kSetOutputBuffersKey))
            return 0;
        channels = 0;
        if (!acceptsBuffers || pointer == nullptr || (value != 1.0 && value != 2.0))
            return 0;
        channels = static_cast<std::size_t>(value);
        for (std::size_t ch = 0; ch < channels; ++ch)
            host[ch] = static_cast<float**>(pointer)[ch];
        return 1;
    }
};

/** The host-input module: copies the host's input channels to its outputs. */
class HostInDsp final : public nd4::Module<HostInDsp>
{
public:
    explicit HostInDsp(float rate) : nd4::Module<HostInDsp>(rate) {}

    nd4::AudioOutputArray<2> outSignal{this, "outSignal"};
    const float* host[2] = {nullptr, nullptr};

    void ProcessBlock(std::size_t frames) noexcept
    {
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            for (std::size_t i = 0; i < frames; ++i)
                outSignal[ch].samples[i] = host[ch] != nullptr ? host[ch][i] : 0.0f;
            outSignal[ch].MarkWritten();
        }
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    int Message(const char* key, double value, void* pointer) override
    {
        if (!nd4::IsMessageKey(key, nd4::kSetInputBuffersKey))
            return 0;
        host[0] = host[1] = nullptr;
        if (pointer == nullptr || (value != 1.0 && value != 2.0))
            return 0;
        auto** channels = static_cast<float**>(pointer);
        host[0] = channels[0];
        host[1] = value == 2.0 ? channels[1] : channels[0];
        return 1;
    }
};

/** Passes its MIDI through and counts the events of the block on a CV output. */
class MidiDsp final : public nd4::Module<MidiDsp>
{
public:
    explicit MidiDsp(float rate) : nd4::Module<MidiDsp>(rate) {}

    nd4::InputMidi inMidi{this, "inMidi"};
    nd4::OutputMidi outMidi{this, "outMidi"};
    nd4::OutputVar outCount{this, "outCount", 0.0f};
    nd4::MidiEvent lastEvents[nd4::kMaxMidi] = {};
    std::size_t lastCount = 0;

    void ProcessBlock(std::size_t) noexcept
    {
        outMidi.Clear();
        lastCount = 0;
        for (const nd4::MidiEvent& event : inMidi.Events())
        {
            lastEvents[lastCount++] = event;
            outMidi.Append(event);
        }
        outCount.value = static_cast<float>(inMidi.Events().count);
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

/** Only an LED: a terminal module. */
class LedDsp final : public nd4::Module<LedDsp>, public Logged
{
public:
    explicit LedDsp(float rate) : nd4::Module<LedDsp>(rate) {}

    nd4::InputVar inLevel{this, "inLevel", 0.0f};
    nd4::OutputLed outLed{this, "outLed", 0.0f};

    void ProcessBlock(std::size_t) noexcept
    {
        outLed.Update(inLevel.Read());
        Record();
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

// --- Engine-side wrappers ------------------------------------------------------------------------------------

/** Sets *destroyed when the module is freed, so tests can see exactly when that happens. */
struct LifetimeFlag
{
    bool* destroyed = nullptr;
    ~LifetimeFlag()
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
};

class Source final : public Voltarium::ModuleWrapper<SourceDsp>, public LifetimeFlag
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareKnob("Value", GetDSP().inValue, -10.0f, 10.0f, 0.0f);
        DeclareCVOutput("CV", GetDSP().outCV);
        DeclareAudioOutput("Audio", GetDSP().outAudio);
        DeclareRenamedIO("outOld", "outCV");
    }
};

class Ramp final : public Voltarium::ModuleWrapper<RampDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareKnob("Rate", GetDSP().inRate, 0.0f, 0.1f, 0.01f);
        DeclareAudioOutput("Out", GetDSP().outAudio);
        DeclareCVOutput("CV", GetDSP().outCV);
    }
};

class Pass final : public Voltarium::ModuleWrapper<PassDsp>, public LifetimeFlag
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareAudioInput("In", GetDSP().inAudio);
        DeclareAudioInput("Hybrid", GetDSP().inHybrid);
        DeclareCVInput("CV", GetDSP().inCV);
        DeclareAudioOutput("Out", GetDSP().outAudio);
        DeclareCVOutput("CV", GetDSP().outCV);
        DeclareRenamedIO("inOld", "inAudio");
    }
};

class Mix final : public Voltarium::ModuleWrapper<MixDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareAudioInput("A", GetDSP().inA);
        DeclareAudioInput("B", GetDSP().inB);
        DeclareAudioOutput("Out", GetDSP().outAudio);
    }
};

class Sink final : public Voltarium::ModuleWrapper<SinkDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override { DeclareStereoAudioInput("In", GetDSP().inSignal); }
};

class HostIn final : public Voltarium::ModuleWrapper<HostInDsp>, public Voltarium::AudioInputModule
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override { DeclareStereoAudioOutput("Out", GetDSP().outSignal); }
};

class MidiThru : public Voltarium::ModuleWrapper<MidiDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareMidiInput("In", GetDSP().inMidi);
        DeclareMidiOutput("Out", GetDSP().outMidi);
        DeclareCVOutput("Count", GetDSP().outCount);
    }
};

/** A MIDI pass-through that also receives the host's MIDI, the transport record and the global MIDI settings. */
class HostMidi final : public MidiThru,
                       public Voltarium::MidiInputModule,
                       public Voltarium::ExternalSyncModule,
                       public Voltarium::GlobalMidiSettingsConsumer
{
public:
    using MidiThru::MidiThru;
    nd4::InputMidi* GetMidiInput() override { return &GetDSP().inMidi; }
    void SetTransport(const Voltarium::SynthState::TransportInfo* record) override { transport = record; }
    void SetGlobalMidiSettings(const Voltarium::GlobalMidiSettings* record) override
    {
        settings = record;
        ++settingsCalls;
    }

    const Voltarium::SynthState::TransportInfo* transport = nullptr;
    const Voltarium::GlobalMidiSettings* settings = nullptr;
    int settingsCalls = 0;
};

class Led final : public Voltarium::ModuleWrapper<LedDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareCVInput("Level", GetDSP().inLevel);
        DeclareLed("Led", GetDSP().outLed);
    }
};

/** Holds a line sized for its rate, as delays and reverbs do, and counts the blocks that found it sized for another
    rate or rendered with a length other than the graph's. */
class RateSizedDsp final : public nd4::Module<RateSizedDsp>
{
public:
    explicit RateSizedDsp(float rate) : nd4::Module<RateSizedDsp>(rate) { PrepareForSampleRate(); }

    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};

    static std::size_t LengthFor(float rate) { return static_cast<std::size_t>(rate / 100.0f); }

    void PrepareForSampleRate() override
    {
        const std::size_t length = LengthFor(sampleRate);
        if (line.size() == length)
            return;
        if (spare.size() == length)
            line.swap(spare);
        else
            line.assign(length, 0.0f);
    }
    void ReserveForSampleRate(float rate) override
    {
        std::vector<float>(LengthFor(rate) != line.size() ? LengthFor(rate) : 0).swap(spare);
    }
    void ResetState() override { std::fill(line.begin(), line.end(), 0.0f); }

    void ProcessBlock(std::size_t frames) noexcept
    {
        resetPending = false;
        if (line.size() != LengthFor(sampleRate) || (expectedFrames != nullptr && frames != *expectedFrames))
            ++mismatches;
        for (std::size_t i = 0; i < frames; ++i, ++position)
        {
            float& cell = line[position % line.size()];
            cell = cell * 0.5f + 1.0f;
            outAudio.samples[i] = cell;
        }
        outAudio.MarkWritten();
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    std::vector<float> line;
    std::vector<float> spare;
    std::size_t position = 0;
    std::uint64_t mismatches = 0;
    const std::uint64_t* expectedFrames = nullptr; ///< the graph's render block length, when the test watches it
};

class RateSized final : public Voltarium::ModuleWrapper<RateSizedDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override { DeclareAudioOutput("Out", GetDSP().outAudio); }
};

/** Creates a module the way its type's creator does and adds it to the graph, which then holds the only
    references. */
template <typename T>
T* Add(Voltarium::SynthState& state)
{
    T* module = Voltarium::CreateModuleObject<T>(state);
    state.AddModule(module);
    module->Release();
    return module;
}

} // namespace GraphTest
