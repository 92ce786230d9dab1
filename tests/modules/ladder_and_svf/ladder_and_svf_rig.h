#pragma once

// Driving a filter's DSP object on its own at the engine's block length, and measuring what comes out: the level
// of a sine at one frequency, and the frequency of an oscillation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "duredod4/duredod4.h"

namespace LadderAndSvfTest
{

inline constexpr double kPi = 3.14159265358979323846;

/** Audio inputs reading the given outputs while it lives, as a patch's cables would: a filter may write only the
    first sample of an output nothing reads. */
class OutputReaders
{
public:
    explicit OutputReaders(const std::vector<const nd4::OutputBuffer*>& outputs)
        : count(outputs.size()), readers(std::make_unique<nd4::InputBuffer[]>(outputs.size()))
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            readers[k].SetSource(const_cast<nd4::OutputBuffer*>(outputs[k]));
        }
    }
    ~OutputReaders()
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            readers[k].ResetSource();
        }
    }
    OutputReaders(const OutputReaders&) = delete;
    OutputReaders& operator=(const OutputReaders&) = delete;

private:
    std::size_t count;
    std::unique_ptr<nd4::InputBuffer[]> readers;
};

/** The engine's internal block length: floor(0.0005 x rate). */
inline std::size_t BlockLength(float rate)
{
    return static_cast<std::size_t>(std::floor(0.0005f * rate));
}

/** A producer's output buffer whose samples a test writes before each block. */
struct Source
{
    nd4::OutputBuffer buffer;

    explicit Source(float value = 0.0f) { Fill(value); }

    void Fill(float value)
    {
        std::fill(std::begin(buffer.samples), std::end(buffer.samples), value);
        buffer.silentPrefix = value == 0.0f ? nd4::kAudioBufferSize : 0;
    }
};

/** Middle C and its octaves: the frequency of a cutoff voltage. */
inline double VoltsToHz(double volts)
{
    return 261.62558 * std::exp2(volts);
}

/** Feeds a sine of `hz` and `amplitude` into `input` for `seconds` and returns each output's gain: its largest
    magnitude over the second half, divided by the amplitude. */
template <typename Dsp>
std::vector<double> SineGains(Dsp& dsp, nd4::InputBuffer& input, const std::vector<const nd4::OutputBuffer*>& outputs,
                              double hz, float amplitude, double seconds = 0.5)
{
    Source source;
    input.SetSource(&source.buffer);
    const OutputReaders readers(outputs);
    const float rate = dsp.sampleRate;
    const std::size_t block = BlockLength(rate);
    const std::size_t total = static_cast<std::size_t>(seconds * rate);
    std::vector<double> peaks(outputs.size(), 0.0);
    for (std::size_t start = 0; start < total; start += block)
    {
        for (std::size_t i = 0; i < block; ++i)
        {
            source.buffer.samples[i] =
                amplitude * static_cast<float>(std::sin(2.0 * kPi * hz * static_cast<double>(start + i) / rate));
        }
        source.buffer.silentPrefix = 0;
        dsp.Process(block);
        if (start >= total / 2)
        {
            for (std::size_t k = 0; k < outputs.size(); ++k)
            {
                for (std::size_t i = 0; i < block; ++i)
                {
                    peaks[k] = std::max(peaks[k], static_cast<double>(std::fabs(outputs[k]->samples[i])));
                }
            }
        }
    }
    input.ResetSource();
    for (double& peak : peaks)
    {
        peak /= amplitude;
    }
    return peaks;
}

/** Runs `blocks` engine blocks and collects one output. */
template <typename Dsp>
std::vector<float> Collect(Dsp& dsp, const nd4::OutputBuffer& output, std::size_t blocks)
{
    const OutputReaders readers({&output});
    const std::size_t block = BlockLength(dsp.sampleRate);
    std::vector<float> samples;
    samples.reserve(blocks * block);
    for (std::size_t b = 0; b < blocks; ++b)
    {
        dsp.Process(block);
        samples.insert(samples.end(), output.samples, output.samples + block);
    }
    return samples;
}

/** Frequency from the first and last rising zero crossing of the second half of `x`. */
inline double OscillationHz(const std::vector<float>& x, float rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = x.size() / 2 + 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double position = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            first = first < 0.0 ? position : first;
            last = position;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / (last - first) : 0.0;
}

/** Largest magnitude of the second half of `x`. */
inline double SettledPeak(const std::vector<float>& x)
{
    double peak = 0.0;
    for (std::size_t i = x.size() / 2; i < x.size(); ++i)
    {
        peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
    }
    return peak;
}

inline double Decibels(double gain)
{
    return 20.0 * std::log10(gain);
}

} // namespace LadderAndSvfTest
