#pragma once

#include <cstdint>

/** The default output meter of one channel: a smoothed mean-square level in decibels (plus 20, at most 20) and a
    clip detector that follows the peak with a fast attack and a slow release. */
class OutputMeter
{
public:
    /** Coefficients for the rate; level -100, states 0, clip flag cleared. */
    void Reset(float sampleRate) noexcept;
    void Process(const float* samples, std::uint64_t frames) noexcept;

    float GetLevel() const noexcept { return level_; }
    bool IsClipping() const noexcept { return clip_; }

private:
    float offset_ = -20.0f;
    float b_ = 0.0f;
    float ms_ = 0.0f;
    float attack_ = 0.0f;
    float release_ = 0.0f;
    float u_ = 0.0f;
    float g_ = 0.0f;
    float level_ = -100.0f;
    bool clip_ = false;
};

/** The last stage before the host: soft saturation above ±0.7, or a hard clamp to ±0.99999. */
void ClipOutput(float* samples, std::uint64_t frames, bool softClipping) noexcept;
