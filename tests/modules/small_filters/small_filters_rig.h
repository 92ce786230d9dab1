#pragma once

// Driving the filter DSP objects directly, block by block at the engine's block length, from producer buffers the
// test writes, and the measurement the response tests share: the complex amplitude of a tone over whole cycles.

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

#include "duredod4/duredod4.h"

namespace SmallFiltersTest
{

/** The engine's internal block length: floor(0.0005 x rate). */
inline std::size_t BlockLength(float rate)
{
    return static_cast<std::size_t>(std::floor(0.0005f * rate));
}

/** Stands in for a producer's output buffer. */
struct Source
{
    nd4::OutputBuffer buffer;

    void Fill(float value)
    {
        for (float& sample : buffer.samples)
        {
            sample = value;
        }
        buffer.silentPrefix = value == 0.0f ? nd4::kAudioBufferSize : 0;
    }
};

/** Volts on the 1 V per octave law around middle C for a frequency. */
inline float VoltsFor(double hz)
{
    return static_cast<float>(std::log2(hz / 261.62558));
}

/** A frame's input for each source: signal(source index, frame index). */
using Signal = std::function<float(std::size_t, std::size_t)>;

/** Runs `dsp` for `total` frames in engine-sized blocks. Before each block every source gets its frames of
    `signal`; after it each output's frames are appended to the result. */
template <typename Dsp>
std::vector<std::vector<float>> Render(Dsp& dsp, const std::vector<Source*>& sources,
                                       const std::vector<const nd4::OutputBuffer*>& outputs, std::size_t total,
                                       const Signal& signal)
{
    const std::size_t block = BlockLength(dsp.sampleRate);
    std::vector<std::vector<float>> result(outputs.size());
    for (std::size_t start = 0; start < total; start += block)
    {
        for (std::size_t s = 0; s < sources.size(); ++s)
        {
            for (std::size_t i = 0; i < block; ++i)
            {
                sources[s]->buffer.samples[i] = signal(s, start + i);
            }
            sources[s]->buffer.silentPrefix = 0;
        }
        dsp.Process(block);
        for (std::size_t k = 0; k < outputs.size(); ++k)
        {
            result[k].insert(result[k].end(), outputs[k]->samples, outputs[k]->samples + block);
        }
    }
    return result;
}

/** A sine of amplitude 1 at `hz`, frame n. */
inline float Sine(double hz, float rate, std::size_t n)
{
    return static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate));
}

/** Complex amplitude of the tone at `hz` over the last `window` samples of x; exact when the window holds whole
    cycles. */
inline std::complex<double> ToneAt(const std::vector<float>& x, double hz, float rate, std::size_t window)
{
    std::complex<double> sum = 0.0;
    const std::size_t first = x.size() - window;
    for (std::size_t n = first; n < x.size(); ++n)
    {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate;
        sum += static_cast<double>(x[n]) * std::complex<double>(std::sin(phase), std::cos(phase));
    }
    return sum * 2.0 / static_cast<double>(window);
}

/** Gain of each output for a sine of `amplitude` at `hz` into every source, after `settleSeconds`, over a 0.1 s
    window: `hz` is a multiple of 10 Hz so that the window holds whole cycles. */
template <typename Dsp>
std::vector<double> SineGains(Dsp& dsp, const std::vector<Source*>& sources,
                              const std::vector<const nd4::OutputBuffer*>& outputs, double hz,
                              double settleSeconds = 0.5, float amplitude = 1.0f)
{
    const float rate = dsp.sampleRate;
    const std::size_t window = static_cast<std::size_t>(std::lround(0.1 * rate));
    const std::size_t total = static_cast<std::size_t>(settleSeconds * rate) + window;
    const std::size_t block = BlockLength(rate);
    const std::size_t rendered = (total + block - 1) / block * block;
    const auto signal = [&](std::size_t, std::size_t n) { return amplitude * Sine(hz, rate, n); };
    const std::vector<std::vector<float>> out = Render(dsp, sources, outputs, rendered, signal);
    std::vector<double> gains;
    for (const std::vector<float>& samples : out)
    {
        gains.push_back(std::abs(ToneAt(samples, hz, rate, window)) / amplitude);
    }
    return gains;
}

/** tan(pi f / rate) / tan(pi fc / rate): the frequency the analog prototype of a trapezoidal filter tuned to fc
    sees for a digital f. */
inline double Warped(double hz, double cutoffHz, double rate)
{
    return std::tan(std::numbers::pi * hz / rate) / std::tan(std::numbers::pi * cutoffHz / rate);
}

} // namespace SmallFiltersTest
