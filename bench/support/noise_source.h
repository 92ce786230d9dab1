#pragma once

#include <random>

#include "duredod4/duredod4.h"

namespace kx4::bench
{

/** A full buffer of seeded noise, by default at host full scale, standing in for the producer of an audio input. */
struct NoiseSource
{
    nd4::OutputBuffer buffer;

    explicit NoiseSource(unsigned seed, float level = 25.0f)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-level, level);
        for (float& sample : buffer.samples)
        {
            sample = noise(random);
        }
        buffer.silentPrefix = 0;
    }
};

} // namespace kx4::bench
