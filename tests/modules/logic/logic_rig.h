#pragma once

// A graph at 44.1 kHz (22-frame blocks) whose modules under test come from the module factory, with two helper
// modules: a signal source whose audio output follows a function of the sample index and whose CV output holds a
// settable value, and a probe whose inputs only read (an audio input makes an output count as consumed).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/module_rig.h"

namespace LogicTest
{

class SignalDsp final : public nd4::Module<SignalDsp>
{
public:
    explicit SignalDsp(float rate) : nd4::Module<SignalDsp>(rate) {}

    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::OutputVar outCV{this, "outCV", 0.0f};

    /** Sample n of the audio output, n counted from the first rendered sample. */
    std::function<float(std::uint64_t)> wave = [](std::uint64_t) { return 0.0f; };
    float cv = 0.0f;

    void ProcessBlock(std::size_t frames) noexcept
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            outAudio.samples[i] = wave(position++);
        }
        outAudio.MarkWritten();
        outCV.value = cv;
    }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    std::uint64_t position = 0;
};

class ProbeDsp final : public nd4::Module<ProbeDsp>
{
public:
    explicit ProbeDsp(float rate) : nd4::Module<ProbeDsp>(rate) {}

    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::InputVar inCV{this, "inCV", 0.0f};

    void ProcessBlock(std::size_t) noexcept { value = inCV.Read(); }
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    float value = 0.0f;
};

class Signal final : public Voltarium::ModuleWrapper<SignalDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareAudioOutput("Audio", GetDSP().outAudio);
        DeclareCVOutput("CV", GetDSP().outCV);
    }
};

class Probe final : public Voltarium::ModuleWrapper<ProbeDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;
    void FillIO() override
    {
        DeclareAudioInput("Audio", GetDSP().inAudio);
        DeclareCVInput("CV", GetDSP().inCV);
    }
};

inline std::function<float(std::uint64_t)> Constant(float volts)
{
    return [volts](std::uint64_t) { return volts; };
}

/** `low` before sample `at`, `high` from it on. */
inline std::function<float(std::uint64_t)> Step(std::uint64_t at, float low, float high)
{
    return [=](std::uint64_t n) { return n < at ? low : high; };
}

class Rig : public VoltariumTest::ModuleRig
{
public:
    static constexpr float kRate = 44100.0f;
    static constexpr std::size_t kBlock = 22;

    Rig() : ModuleRig(kRate) {}

    /** A source with the given audio wave ("outAudio") and CV value ("outCV"). */
    Signal& Source(std::function<float(std::uint64_t)> wave, float cv = 0.0f)
    {
        Signal& module = Add<Signal>();
        module.GetDSP().wave = std::move(wave);
        module.GetDSP().cv = cv;
        return module;
    }

    /** A source holding `volts` on its CV output, wired into `input`: a CV cable. */
    Signal& CvInto(Voltarium::Module& consumer, const char* input, float volts)
    {
        Signal& module = Source(Constant(volts), volts);
        Connect(module, "outCV", consumer, input);
        return module;
    }

    /** A source playing `wave`, wired into the audio input `input`. */
    Signal& AudioInto(Voltarium::Module& consumer, const char* input, std::function<float(std::uint64_t)> wave)
    {
        Signal& module = Source(std::move(wave));
        Connect(module, "outAudio", consumer, input);
        return module;
    }

    /** Makes `output` consumed: a probe's audio input reads it. */
    void Consume(Voltarium::Module& producer, const char* output)
    {
        Connect(producer, output, Add<Probe>(), "inAudio");
    }
};

using VoltariumTest::Buffer;
using VoltariumTest::Led;
using VoltariumTest::Out;
using VoltariumTest::Sample;

} // namespace LogicTest
