/*
 * Runs a low-shelf, high-shelf or peaking filter built on a state-variable section, with linear FM
 * on the cutoff and ramped gains. ProcessBlock updates the cached cutoff and damping when their
 * controls change, prepares the ramps, and picks the filter type. FilterBlock then computes either
 * one set of coefficients for the block or one per frame, and Filter runs the channels through
 * them. The change tests must come before the matching Read calls, and the cached coefficients
 * must be current before FilterBlock uses them.
 */
#include "duredod4/modules/eq_filter.h"

#include <cmath>

#include "duredod4/blocks/cv_change.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/exponential_gain.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/linear_fm_cutoff.h"
#include "duredod4/blocks/tpt_svf_section.h"

namespace nd4
{

namespace
{

constexpr float kLedOn = 10.0f;
constexpr float kClipLevel = 50.0f;
constexpr float kInputGuard = 1e-22f;
constexpr float kHighestCutoffHz = 22000.0f;
constexpr float kRateCeiling = 0.499f;
constexpr float kLowestQ = 0.01f;
constexpr float kHighestQ = 100.0f;
constexpr float kDefaultCutoff = 1.0f;
constexpr float kDefaultQ = -0.5f;
constexpr float kDefaultType = 2.0f;

} // namespace

template <std::size_t Channels>
template <typename EqFilter<Channels>::Type T>
typename EqFilter<Channels>::FrameCoefficients EqFilter<Channels>::CoefficientsFor(float integratorGain, float a,
                                                                                   float root) const noexcept
{
    // Here a is the square root of the filter's gain and root the square root of a. The shelves
    // shift the integrator gain by root, in opposite directions, while the peaking type leaves the
    // frequency alone and divides the damping by a.
    float gain = integratorGain;
    float k = _damping;
    if constexpr (T == lowShelf)
    {
        gain /= root;
    }
    else if constexpr (T == highShelf)
    {
        gain *= root;
    }
    else
    {
        k /= a;
    }
    return {TptSvfSection::For(gain, k), a};
}

template <std::size_t Channels>
template <typename EqFilter<Channels>::Type T, bool PerFrame>
void EqFilter<Channels>::Filter(const FrameCoefficients* coefficients, std::size_t frames, float gainStart,
                                float gainStep) noexcept
{
    // Both channels run side by side in one loop: their recursions are independent, so they overlap.
    const float* in[Channels];
    float* out[Channels];
    float low[Channels];
    float band[Channels];
    for (std::size_t c = 0; c < Channels; ++c)
    {
        in[c] = inAudio[c].Samples();
        out[c] = outAudio[c].samples;
        low[c] = _lowState[c];
        band[c] = _bandState[c];
    }
    const float k = _damping;
    for (std::size_t j = 0; j < frames; ++j)
    {
        // Without PerFrame a single entry serves the whole block; with it the array must hold one
        // entry per frame.
        const FrameCoefficients& co = coefficients[PerFrame ? j : 0];
        const TptSvfSection& section = co.section;
        const float a = co.a;
        // Uses the undivided damping. For the peaking type the section itself runs with k / a, and
        // that difference is what creates the boost or cut.
        const float ak = a * k;
        const float gain = gainStart + static_cast<float>(j) * gainStep;
        for (std::size_t c = 0; c < Channels; ++c)
        {
            const TptSvfSection::Outputs<float> o = section.Tick(in[c][j] + kInputGuard, low[c], band[c]);
            float y;
            // The boosted band gets a * a, the full gain, since a is its square root. With a = 1
            // the three types reduce to low + k * band + high, which restores the input.
            if constexpr (T == lowShelf)
                y = a * a * o.low + ak * o.band + o.high;
            else if constexpr (T == highShelf)
                y = a * a * o.high + ak * o.band + o.low;
            else
                y = o.low + o.high + ak * o.band;
            // The limit comes before the output gain, so the result can exceed 50 when that gain
            // is above 1. The filter states themselves are not limited.
            out[c][j] = LimitTo(y, -kClipLevel, kClipLevel) * gain;
        }
    }
    for (std::size_t c = 0; c < Channels; ++c)
    {
        _lowState[c] = low[c];
        _bandState[c] = band[c];
        outAudio[c].MarkWritten();
    }
}

template <std::size_t Channels>
template <typename EqFilter<Channels>::Type T>
void EqFilter<Channels>::FilterBlock(std::size_t frames, float aStart, float aStep, float rootStart, float rootStep,
                                     float gainStart, float gainStep) noexcept
{
    const bool modulated = !inFM.IsSilent(frames);
    // With no modulation and a settled gain the coefficients cannot change within the block, so
    // they are computed once.
    if (!modulated && aStep == 0.0f && rootStep == 0.0f)
    {
        const FrameCoefficients fixed = CoefficientsFor<T>(_integratorGain, aStart, rootStart);
        Filter<T, false>(&fixed, frames, gainStart, gainStep);
        return;
    }
    // A moving gain or cutoff: each frame's section once, shared by both channels.
    FrameCoefficients perFrame[kAudioBufferSize];
    // Uses the rate stored together with the cached integrator gain, so that cutoff, gain and rate
    // belong to the same calculation.
    const LinearFmCutoff fm(_cutoffHz, _integratorGain, _coefficientRate);
    const float* modulation = inFM.Samples();
    for (std::size_t j = 0; j < frames; ++j)
    {
        const float step = static_cast<float>(j);
        const float integratorGain = modulated ? fm.GainAt(modulation[j]) : _integratorGain;
        // Both values are interpolated on their own, which avoids a square root per frame. Between
        // the ends root is therefore approximate: halfway from a = 1 to a = 4 it is 1.5, where the
        // exact root of 2.5 is about 1.58.
        perFrame[j] = CoefficientsFor<T>(integratorGain, aStart + step * aStep, rootStart + step * rootStep);
    }
    Filter<T, true>(perFrame, frames, gainStart, gainStep);
}

template <std::size_t Channels>
void EqFilter<Channels>::ProcessBlock(std::size_t frames) noexcept
{
    const float framesF = static_cast<float>(frames);
    // Checked before either control is read, as Read would store the new values and hide the
    // change.
    const bool recompute = HasChanged(inCutoff) || HasChanged(inQ);
    const float cutoffHz = PitchToHz(NumberOr(inCutoff.Read(), kDefaultCutoff));
    // Each unit doubles Q, so the default of -0.5 gives about 0.707. The lower limit keeps the
    // damping 1 / q finite.
    const float q = LimitTo(std::exp2(NumberOr(inQ.Read(), kDefaultQ)), kLowestQ, kHighestQ);

    const float gainStart = GainFromExponent(NumberOr(inOutputGain.PreviousFirstReadAware(), 0.0f));
    const float gainEnd = GainFromExponent(NumberOr(inOutputGain.Read(), 0.0f));
    const float gainStep = frames > 0 ? (gainEnd - gainStart) / framesF : 0.0f;

    // Starting from the stored targets makes both steps zero when the gain has not moved, which
    // lets FilterBlock take its single-coefficient path.
    float aStart = _targetShelfGain;
    float rootStart = _targetShelfGainRoot;
    if (HasChanged(inGain))
    {
        aStart = std::sqrt(GainFromExponent(NumberOr(inGain.PreviousFirstReadAware(), 0.0f)));
        rootStart = std::sqrt(aStart);
        _targetShelfGain = std::sqrt(GainFromExponent(NumberOr(inGain.Read(), 0.0f)));
        _targetShelfGainRoot = std::sqrt(_targetShelfGain);
    }
    else
    {
        inGain.Read();
    }
    const float aStep = frames > 0 ? (_targetShelfGain - aStart) / framesF : 0.0f;
    const float rootStep = frames > 0 ? (_targetShelfGainRoot - rootStart) / framesF : 0.0f;

    // The first read is not treated as a change of type, as there is no earlier choice to compare
    // with.
    const bool typeChanged = !inFilterType.IsFirstRead() && !SameValue(inFilterType.Peek(), inFilterType.lastValue);
    const float typeValue = LimitTo(NumberOr(inFilterType.Read(), kDefaultType), 0.0f, 2.0f);
    // Rounds to the nearest type, so 0.5 already selects 1 and 1.5 selects 2.
    const int type = static_cast<int>(std::floor(typeValue + 0.5f));

    if (recompute)
    {
        const float rate = this->sampleRate;
        // Keeps the cutoff below half the sample rate, where the integrator gain would grow
        // without bound. At 32000 Hz the top is 15968 Hz; at 48000 Hz the fixed 22000 Hz applies.
        const float top = kRateCeiling * rate < kHighestCutoffHz ? kRateCeiling * rate : kHighestCutoffHz;
        _coefficientRate = rate;
        _cutoffHz = LimitTo(cutoffHz, 0.0f, top);
        _integratorGain = TptIntegratorGain(_cutoffHz, rate);
        _damping = 1.0f / q;
    }
    if (this->resetPending || typeChanged)
    {
        this->resetPending = false;
        for (std::size_t c = 0; c < Channels; ++c)
        {
            // States left by another type or from before a reset would otherwise ring into the new
            // output.
            _lowState[c] = 0.0f;
            _bandState[c] = 0.0f;
        }
    }

    outFilterTypeLowShelfLed.Update(type == lowShelf ? kLedOn : 0.0f);
    outFilterTypeHighShelfLed.Update(type == highShelf ? kLedOn : 0.0f);
    outFilterTypePeakingLed.Update(type == peaking ? kLedOn : 0.0f);

    switch (type)
    {
    case lowShelf:
        FilterBlock<lowShelf>(frames, aStart, aStep, rootStart, rootStep, gainStart, gainStep);
        break;
    case highShelf:
        FilterBlock<highShelf>(frames, aStart, aStep, rootStart, rootStep, gainStart, gainStep);
        break;
    default:
        FilterBlock<peaking>(frames, aStart, aStep, rootStart, rootStep, gainStart, gainStep);
        break;
    }
    if (frames > 0)
    {
        const float last = static_cast<float>(frames - 1);
        // The value used on the last frame, one step short of the target: a ramp from 1 to 2 over
        // 4 frames ends at 1.75.
        _shelfGain = aStart + last * aStep;
        _shelfGainRoot = rootStart + last * rootStep;
    }

    // The second channel has already been filtered from its own input by now; the copy replaces
    // that output, so it must come after the filter.
    if (_copyMonoToSecondChannel && inAudio[0].IsAudioConnected() && !inAudio[1].IsAudioConnected())
    {
        for (std::size_t j = 0; j < frames; ++j)
        {
            outAudio[1].samples[j] = outAudio[0].samples[j];
        }
        outAudio[1].MarkWritten();
    }
}

template class EqFilter<2>;

} // namespace nd4
