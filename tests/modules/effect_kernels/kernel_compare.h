#pragma once

// What the kernel comparisons share: a producer buffer that plays a test signal, and a bit-for-bit sample compare.

#include <cstddef>
#include <random>

#include "duredod4/duredod4.h"
#include "support/sample_differences.h"

namespace KernelTest
{

/** A producer's buffer refilled each block: silence, steady noise, or decaying noise bursts like drum hits. */
struct SignalBuffer
{
    enum Kind
    {
        kSilence,
        kNoise,
        kBursts
    };

    nd4::OutputBuffer buffer;
    std::mt19937 random;
    Kind kind;
    float level;
    float envelope = 0.0f;
    std::size_t frame = 0;

    SignalBuffer(unsigned seed, Kind kind, float level) : random(seed), kind(kind), level(level) {}

    void Next(std::size_t frames)
    {
        std::uniform_real_distribution<float> noise(-level, level);
        for (std::size_t i = 0; i < frames; ++i, ++frame)
        {
            if (kind == kBursts)
            {
                envelope = frame % 11025 == 0 ? 1.0f : envelope * 0.9995f;
            }
            buffer.samples[i] = kind == kSilence ? 0.0f : noise(random) * (kind == kBursts ? envelope : 1.0f);
        }
        buffer.silentPrefix = 0;
    }
};

/** Counts the first `frames` samples that differ in any bit. */
inline std::size_t Differences(const float* got, const float* want, std::size_t frames)
{
    return kx4::testing::SampleDifferences(got, want, frames);
}

} // namespace KernelTest
