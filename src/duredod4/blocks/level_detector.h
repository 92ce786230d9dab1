#pragma once

#include <cstddef>

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{

/** One-pole mean-square follower with a block peak, for meters and level-dependent filters.

    The coefficient is c = 2 pi / (sampleRate x time). There is no guard against c above 1 (sampleRate x time
    below 2 pi); callers use times of 0.01 s and more at audio rates. Setup may allocate nothing and Process is
    safe on the audio thread. */
struct LevelDetector
{
    float sampleRate = 0.0f;          ///< the rate the detector was set up for
    float time = 0.0f;                ///< time constant in seconds
    float coefficient = 0.0f;         ///< c
    float coefficientMinusOne = 0.0f; ///< c - 1
    float meanSquare = 0.0f;          ///< running mean square; 0 after Setup

    /** Stores rate and time, derives the coefficient and clears the state. */
    void Setup(float rate, float timeSeconds) noexcept
    {
        sampleRate = rate;
        time = timeSeconds;
        coefficient = kTwoPi / (rate * timeSeconds);
        coefficientMinusOne = coefficient - 1.0f;
        meanSquare = 0.0f;
    }

    /** Runs a block through the detector. Reports the mean square after the last sample and the magnitude of the
        block's largest sample (the first one when several share it; 0 for a silent or empty block). */
    void Process(const float* samples, std::size_t frames, float& outMeanSquare, float& outPeak) noexcept
    {
        float state = meanSquare;
        float largestSquare = 0.0f;
        float peak = 0.0f;
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float x = samples[i];
            const float square = x * x;
            state = coefficient * square + kDenormalGuard - coefficientMinusOne * state;
            if (square > largestSquare)
            {
                largestSquare = square;
                peak = x < 0.0f ? -x : x;
            }
        }
        meanSquare = state;
        outMeanSquare = state;
        outPeak = peak;
    }
};

} // namespace nd4
