/*
 * Measures one channel's output and limits it. OutputMeter makes two passes over a block, one for
 * the level and one for the clip flag, and carries its filter states from block to block.
 * LegacyOutputMeter leaves the work to two level detectors. Reset must run before OutputMeter is
 * used, as its coefficients start at 0.
 */
#include "product_common/synth_controller/output_meter.h"

#include <algorithm>
#include <cmath>

void OutputMeter::Reset(float sampleRate) noexcept
{
    const auto a = static_cast<float>(6.2831853072 / static_cast<double>(sampleRate));
    b_ = 1.4285715f * a;
    attack_ = 100.0f * a;
    release_ = 0.1f * a;
    offset_ = -20.0f;
    ms_ = u_ = g_ = 0.0f;
    level_ = -100.0f;
    clip_ = false;
}

void OutputMeter::Process(const float* samples, std::uint64_t frames) noexcept
{
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        // The cap of 9 equals a sample of 3, so one huge sample cannot hold the level up for long.
        const double x2 = std::min(static_cast<double>(samples[i]) * samples[i], 9.0);
        ms_ = static_cast<float>(ms_ + 1e-23 + (x2 - ms_) * b_);
    }
    // A mean square of 0.01 gives -20 + 20 = 0, and 1.0 gives the top value 20; the floor keeps
    // log10 away from 0.
    level_ =
        std::min(-offset_, static_cast<float>(10.0 * std::log10(std::max(static_cast<double>(ms_), 1e-23))) - offset_);
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        const float h = std::min(std::fabs(samples[i]), 3.0f);
        const float l = g_ >= h ? -g_ * release_ : (h - g_) * attack_;
        // The output takes half of this step and the state all of it, a trapezoidal integrator.
        g_ = static_cast<float>(u_ + 0.5 * l);
        u_ += l;
    }
    if (!(g_ > 1e-23f))
        g_ = 0.0f;
    // Judged at the block's end: at 44100 Hz a lone sample of 3 lifts g_ from 0 to only about
    // 0.02.
    clip_ = g_ >= 1.0f;
}

void ClipOutput(float* samples, std::uint64_t frames, bool softClipping) noexcept
{
    if (!softClipping)
    {
        for (std::uint64_t i = 0; i < frames; ++i)
            samples[i] = std::clamp(samples[i], -0.99999f, 0.99999f);
        return;
    }
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        const float x = samples[i];
        if (static_cast<double>(x) > 0.7)
        {
            // At 0.7, t is 1 and the result 0.7, so the curve joins the untouched range without a
            // jump, then nears 1; an input of 2 gives about 0.98.
            const float t = 1.1111112f * x + 0.22222221f;
            samples[i] = 1.0f - 0.3f / (t * t * t);
        }
        else if (static_cast<double>(x) < -0.7)
        {
            const float t = 1.1111112f * x - 0.22222221f;
            samples[i] = -1.0f - 0.3f / (t * t * t);
        }
    }
}

void LegacyOutputMeter::Reset(float sampleRate) noexcept
{
    fastDetector_.Setup(sampleRate, 0.01f);
    slowDetector_.Setup(sampleRate, 4.0f);
    fast_ = slow_ = peak_ = 0.0f;
}

void LegacyOutputMeter::Process(const float* samples, std::uint64_t frames) noexcept
{
    // The detector needs somewhere to put its peak; peak_ comes from the fast one.
    float slowPeak = 0.0f;
    fastDetector_.Process(samples, frames, fast_, peak_);
    slowDetector_.Process(samples, frames, slow_, slowPeak);
}
