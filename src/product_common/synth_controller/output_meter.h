#pragma once

#include <cstdint>

#include "duredod4/blocks/level_detector.h"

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

/** The legacy output meter of one channel, for scripts that ask for it: a fast (0.01 s) and a slow (4 s) mean square
    and the block's peak. */
class LegacyOutputMeter
{
public:
    LegacyOutputMeter() noexcept { Reset(44100.0f); }
    /** Sets both detectors up for the rate and clears them. */
    void Reset(float sampleRate) noexcept;
    void Process(const float* samples, std::uint64_t frames) noexcept;

    float GetFastMeanSquare() const noexcept { return fast_; }
    float GetSlowMeanSquare() const noexcept { return slow_; }
    float GetPeak() const noexcept { return peak_; }

private:
    nd4::LevelDetector fastDetector_;
    nd4::LevelDetector slowDetector_;
    float fast_ = 0.0f;
    float slow_ = 0.0f;
    float peak_ = 0.0f;
};

/** The last stage before the host: soft saturation above ±0.7, or a hard clamp to ±0.99999. */
void ClipOutput(float* samples, std::uint64_t frames, bool softClipping) noexcept;
