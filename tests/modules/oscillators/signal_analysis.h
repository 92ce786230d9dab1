#pragma once

// Rendering nd4 sources block by block at the engine's block length, and the measurements the source tests share:
// frequency from interpolated zero crossings, mean and spread, and a windowed spectrum.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

#include "duredod4/duredod4.h"

namespace OscillatorsTest
{

inline constexpr float kRates[] = {44100.0f, 48000.0f};

/** The engine's internal block length: floor(0.0005 x rate). */
inline std::size_t BlockLength(float rate)
{
    return static_cast<std::size_t>(std::floor(0.0005f * rate));
}

/** Runs `dsp` for `total` samples in engine-sized blocks and collects each listed output. `beforeBlock`, when
    given, runs before every block with the index of its first sample. */
template <typename Dsp>
std::vector<std::vector<float>> Render(Dsp& dsp, const std::vector<nd4::OutputBuffer*>& outputs, std::size_t total,
                                       const std::function<void(std::size_t)>& beforeBlock = {})
{
    const std::size_t block = BlockLength(dsp.sampleRate);
    std::vector<std::vector<float>> result(outputs.size());
    for (std::vector<float>& samples : result)
    {
        samples.reserve(total);
    }
    for (std::size_t start = 0; start < total; start += block)
    {
        const std::size_t frames = std::min(block, total - start);
        if (beforeBlock)
        {
            beforeBlock(start);
        }
        dsp.Process(frames);
        for (std::size_t k = 0; k < outputs.size(); ++k)
        {
            result[k].insert(result[k].end(), outputs[k]->samples, outputs[k]->samples + frames);
        }
    }
    return result;
}

template <typename Dsp>
std::vector<float> Render(Dsp& dsp, nd4::OutputBuffer& output, std::size_t total)
{
    return Render(dsp, std::vector<nd4::OutputBuffer*>{&output}, total)[0];
}

/** Positions (in samples, interpolated) where the signal rises through `level`. */
inline std::vector<double> RisingCrossings(const std::vector<float>& x, float level = 0.0f)
{
    std::vector<double> positions;
    for (std::size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < level && x[i] >= level)
        {
            positions.push_back(static_cast<double>(i - 1) + (level - x[i - 1]) / (x[i] - x[i - 1]));
        }
    }
    return positions;
}

/** Frequency from the first and last rising crossing: whole cycles over the time between them. */
inline double MeasuredFrequency(const std::vector<float>& x, float rate, float level = 0.0f)
{
    const std::vector<double> crossings = RisingCrossings(x, level);
    if (crossings.size() < 2)
    {
        return 0.0;
    }
    return static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

struct Moments
{
    double mean;
    double spread; // standard deviation
};

inline Moments MeanAndSpread(const std::vector<float>& x)
{
    double sum = 0.0;
    double squares = 0.0;
    for (float v : x)
    {
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    const double n = static_cast<double>(x.size());
    const double mean = sum / n;
    return {mean, std::sqrt(squares / n - mean * mean)};
}

/** Magnitude spectrum of the signal under a 4-term Blackman-Harris window, zero-padded to a power of two.
    Bin k is k x rate / size hertz. */
class Spectrum
{
public:
    Spectrum(const std::vector<float>& x, float rate) : sampleRate(rate)
    {
        std::size_t size = 1;
        while (size < x.size())
        {
            size *= 2;
        }
        std::vector<std::complex<double>> data(size);
        const double n = static_cast<double>(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double p = 2.0 * M_PI * static_cast<double>(i) / (n - 1.0);
            const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
            data[i] = w * x[i];
        }
        Transform(data);
        magnitude.resize(size / 2);
        for (std::size_t k = 0; k < size / 2; ++k)
        {
            magnitude[k] = std::abs(data[k]);
        }
        binWidth = rate / static_cast<double>(size);
    }

    double Hz(std::size_t bin) const { return static_cast<double>(bin) * binWidth; }

    /** Largest magnitude within +-width hertz of f. */
    double PeakNear(double f, double width) const
    {
        double peak = 0.0;
        for (std::size_t k = 0; k < magnitude.size(); ++k)
        {
            if (std::fabs(Hz(k) - f) <= width)
            {
                peak = std::max(peak, magnitude[k]);
            }
        }
        return peak;
    }

    /** Largest magnitude away from DC and from every harmonic of f0, counting only bins below `below` hertz: the
        strongest alias. */
    double StrongestAlias(double f0, double width, double below = 1e9) const
    {
        double peak = 0.0;
        for (std::size_t k = 0; k < magnitude.size() && Hz(k) < below; ++k)
        {
            const double f = Hz(k);
            const double harmonic = std::round(f / f0);
            const bool nearHarmonic = std::fabs(f - harmonic * f0) <= width;
            if (f > width && !nearHarmonic)
            {
                peak = std::max(peak, magnitude[k]);
            }
        }
        return peak;
    }

    std::vector<double> magnitude;
    double binWidth = 0.0;
    float sampleRate;

private:
    static void Transform(std::vector<std::complex<double>>& a)
    {
        const std::size_t n = a.size();
        for (std::size_t i = 1, j = 0; i < n; ++i)
        {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
            {
                j ^= bit;
            }
            j ^= bit;
            if (i < j)
            {
                std::swap(a[i], a[j]);
            }
        }
        for (std::size_t len = 2; len <= n; len <<= 1)
        {
            const double angle = -2.0 * M_PI / static_cast<double>(len);
            const std::complex<double> step(std::cos(angle), std::sin(angle));
            for (std::size_t i = 0; i < n; i += len)
            {
                std::complex<double> w(1.0);
                for (std::size_t k = 0; k < len / 2; ++k)
                {
                    const std::complex<double> u = a[i + k];
                    const std::complex<double> v = a[i + k + len / 2] * w;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                    w *= step;
                }
            }
        }
    }
};

inline double Decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace OscillatorsTest
