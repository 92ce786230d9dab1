// The input level meter as it was before both sides ran in one vector loop, kept to compare against.

#pragma once

#include <cstddef>

namespace nd4::reference
{

/** Level and over detection of one side of the Input module, measured on the host scale.

    Samples are limited to +-75 V (host 3.0) and scaled by 0.04 first. A one-pole mean square (time constant
    0.7 / 2 pi s, about 0.11 s) gives the level; a peak envelope that rises with a 100 x 2 pi / s coefficient and
    falls with a 0.1 x 2 pi / s one sets the over flag when it reaches host full scale. */
struct InputLevelMeter
{
    static constexpr float kInputLimit = 75.0f;
    /** Level reported while the mean square is below 1e-20. */
    static constexpr float kSilentLevel = -180.0f;

    float powerCoefficient = 0.0f; ///< k
    float meanSquare = 0.0f;       ///< m
    float inputLimit = kInputLimit;
    float sampleRate = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float peakIntegrator = 0.0f; ///< s
    float peakEnvelope = 0.0f;   ///< e
    bool over = false;

    /** Coefficients for the rate; clears the state. */
    void Setup(float rate) noexcept;

    /** Runs a block of patch-scale samples through the detectors and updates the over flag (also for 0 frames,
        from the unchanged envelope). A NaN sample counts as silence. */
    void Process(const float* samples, std::size_t frames) noexcept;

    /** Level in dB, offset so that the ladder's 0 dB sits 20 dB below host full scale: a full-scale sine reads
        about 17. -180 while the mean square is below 1e-20. */
    float LevelDb() const noexcept;
};

} // namespace nd4::reference
