/*
 * Drives each connected channel through a selectable distortion curve and blends the result with
 * the dry signal. ProcessBlock reads the controls once, turns them into linear ramps and hands the
 * same settings to ProcessChannel for each channel, which optionally upsamples, applies drive and
 * bias, calls Shape and mixes. The work buffers are shared, so channels must run one after
 * another; only the oversamplers keep signal history per channel. A curve change spans two blocks,
 * linked by the pending fade-in flag.
 */
#include "duredod4/modules/saturator.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_fallback.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/unconnected_channels.h"

namespace nd4
{

namespace
{

constexpr float kDriveMin = 0.031622775f; // -30 dB
constexpr float kDriveMax = 1000.0f;      // +60 dB
constexpr float kBiasLimit = 20.0f;
constexpr int kNoCurve = -1;
/** Largest magnitude a shaped sample may have: the soft curve squares its input. */
constexpr float kWorkLimit = 1e9f;

/** The curve a shape value selects: truncated toward zero, so -1 < v < 1 is curve 0; from 3 up, -1 and below
    and NaN select none. */
int CurveNumber(float v) noexcept
{
    // The negated comparisons are also true for NaN, which therefore never reaches the cast, where
    // it would be undefined.
    if (!(v > -1.0f) || !(v < 3.0f))
    {
        return kNoCurve;
    }
    return static_cast<int>(v);
}

/** The soft curve: slope 1 at 0, tending to +-10 units; `a` is |s| / 10. */
inline float SoftCurve(float s, float a) noexcept
{
    // In terms of a, t becomes (1 + a)(1 + 0.585 a^2). For s = 10, a = 1: t = 3.17 and the result
    // is 31.7 / 4.17 = 7.60. For large s the 1 in the divisor stops mattering and s / a leaves
    // +-10.
    float t = 0.0585f * s * 0.1f * s;
    t = t * a + t + 1.0f + a;
    return t * s / (a * t + 1.0f);
}

} // namespace

// The return value is judged from the samples as they came in, before the curve overwrites them.
template <std::size_t Channels>
bool Saturator<Channels>::Shape(int curve, float* samples, std::size_t count) noexcept
{
    // The working region is judged from the block's extremes, which keeps each loop free of branches.
    float highest = 0.0f;
    float lowest = 0.0f;
    switch (curve)
    {
    case 0: {
        // Four lanes at a time, each keeping its own extreme, so the loop body vectorizes.
        float lanes[4] = {};
        std::size_t k = 0;
        for (; k + 4 <= count; k += 4)
        {
            for (std::size_t l = 0; l < 4; ++l)
            {
                const float s = samples[k + l];
                const float a = std::fabs(0.1f * s);
                lanes[l] = std::max(lanes[l], a);
                samples[k + l] = SoftCurve(s, a);
            }
        }
        // Takes the up to three samples left over from the groups of four, e.g. the last two of
        // ten.
        for (; k < count; ++k)
        {
            const float s = samples[k];
            const float a = std::fabs(0.1f * s);
            highest = std::max(highest, a);
            samples[k] = SoftCurve(s, a);
        }
        highest = std::max({highest, lanes[0], lanes[1], lanes[2], lanes[3]});
        // a is a tenth of the sample, so the working region begins beyond 5 units either way.
        return highest > 0.5f;
    }
    case 1:
        for (std::size_t k = 0; k < count; ++k)
        {
            const float s = samples[k];
            highest = std::max(highest, s);
            lowest = std::min(lowest, s);
            samples[k] = std::clamp(s, -10.0f, 10.0f);
        }
        return highest > 10.0f || lowest < -10.0f;
    case 2:
        for (std::size_t k = 0; k < count; ++k)
        {
            const float s = samples[k];
            const float v = 0.1f * s;
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
            const float soft = SoftCurve(s, std::fabs(v));
            // Below zero -7 stays -7 and -12 becomes -10, while +10 is bent to 7.60. The soft
            // value is computed for negative samples too, so that this is a plain selection.
            samples[k] = v > 0.0f ? soft : (v >= -1.0f ? s : -10.0f);
        }
        return highest >= 0.5f || lowest < -1.0f;
    default:
        return false;
    }
}

template <std::size_t Channels>
void Saturator<Channels>::ProcessBlock(std::size_t frames) noexcept
{
    // A changed curve is faded out with the old curve first; the next block fades the new one in.
    const bool shapeFirstRead = inShape.IsFirstRead();
    const float shapeLast = inShape.PreviousPlain();
    const float shapeCurrent = inShape.Read();
    const bool fadeIn = _fadeInPending;
    _fadeInPending = false;
    float shapeUsed = shapeCurrent;
    bool fadeOut = false;
    // Compares the raw control values and not the curve numbers, so going from 0.2 to 0.4 also
    // fades, although both select curve 0.
    if (!shapeFirstRead && !SameValue(shapeCurrent, shapeLast))
    {
        if (this->resetPending)
        {
            this->resetPending = false;
        }
        else
        {
            // Stays on the old curve for one more block while the output gain ramps to 0. If the
            // shape changes again in the next block, that block fades in and out at once.
            shapeUsed = shapeLast;
            fadeOut = true;
            _fadeInPending = true;
        }
    }
    const int curve = CurveNumber(shapeUsed);

    const bool highQuality = inHighQuality.Read() >= kGateThreshold;
    outHighQualityLed.Update(highQuality ? kTriggerPulse : 0.0f);
    const std::size_t factor = highQuality ? PolyphaseOversampler::kFactor : 1;
    // Ramps advance per oversampled step: 64 frames at factor 4 give 256 steps. The minimum of 1
    // avoids dividing by zero on an empty block.
    const float steps = static_cast<float>(std::max<std::size_t>(factor * frames, 1));
    const auto ramp = [steps](float start, float end) { return Ramp{start, (end - start) / steps}; };

    // Ramps start from the previous block's reading and stop one step short of the current one,
    // where the next block begins; this avoids jumps at block borders.
    const float wetStart = LimitTo(inMix.PreviousFirstReadAware() * 0.1f, 0.0f, 1.0f);
    const float wetEnd = LimitTo(inMix.Read() * 0.1f, 0.0f, 1.0f);
    // Limited after the exponential: -5 gives 0.03125, raised to 0.0316, and 10 gives 1024,
    // lowered to 1000.
    const float driveStart = LimitTo(std::exp2(inSaturationGain.PreviousFirstReadAware()), kDriveMin, kDriveMax);
    const float driveEnd = LimitTo(std::exp2(inSaturationGain.Read()), kDriveMin, kDriveMax);
    const float gainStart = FiniteOr(inOutputGain.PreviousFirstReadAware() * 0.2f, 0.0f);
    const float gainCurrent = FiniteOr(inOutputGain.Read() * 0.2f, 0.0f);
    const float biasStart = LimitTo(NumberOr(inBias.PreviousFirstReadAware(), 0.0f), -kBiasLimit, kBiasLimit);
    const float biasEnd = LimitTo(NumberOr(inBias.Read(), 0.0f), -kBiasLimit, kBiasLimit);

    // The dry copy is skipped only when the mix is exactly 1 at both ends. The fade-out acts on
    // the output gain alone, so the dry part of the mix keeps sounding.
    const BlockSettings settings{curve,
                                 factor,
                                 ramp(wetStart, wetEnd),
                                 ramp(driveStart, driveEnd),
                                 ramp(gainStart, fadeOut ? 0.0f : gainCurrent),
                                 ramp(biasStart, biasEnd),
                                 wetStart != 1.0f || wetEnd != 1.0f,
                                 fadeIn};

    std::size_t connectedCount = 0;
    std::size_t connected = 0;
    for (std::size_t c = 0; c < Channels; ++c)
    {
        if (inAudio[c].IsAudioConnected())
        {
            ProcessChannel(c, frames, settings);
            ++connectedCount;
            connected = c;
        }
    }

    for (std::size_t i = 0; i < kCurveCount; ++i)
    {
        outShapeLed[i].Update(static_cast<int>(i) == curve ? kTriggerPulse : 0.0f);
    }

    // The index in connected identifies the source only when exactly one input is connected, hence
    // the check on the count.
    FillUnconnectedChannels<Channels>(inAudio, outAudio, connected, connectedCount == 1 && _monoSpread, frames,
                                      [this](std::size_t c) { outEffectLed[c].Update(0.0f); });
}

template <std::size_t Channels>
void Saturator<Channels>::ProcessChannel(std::size_t c, std::size_t frames, const BlockSettings& s) noexcept
{
    const float* x = inAudio[c].Samples();
    float* const out = outAudio[c].samples;
    float* const u = _work;
    const bool oversampled = s.factor != 1;
    const std::size_t count = s.factor * frames;

    if (oversampled)
    {
        _oversamplers[c].Upsample(x, frames, u);
        if (s.keepDry)
        {
            // The dry signal is taken after upsampling so that it passes the same decimator as the
            // wet one; mixing in x directly would combine signals with different delays and cause
            // comb filtering.
            std::copy(u, u + count, _dry);
        }
    }
    else
    {
        // Shaping works on a copy because the mix below still needs the untouched input.
        std::copy(x, x + frames, u);
    }

    // The input gain is read as it stands; after a curve change it rises from 0 across the block.
    const float inputGain = FiniteOr(inInputGain[c].Peek() * 0.2f, 0.0f);
    // Fading in the input gain instead of the output gain lets the new curve start from silence
    // and be driven gradually.
    const Ramp input = s.fadeIn ? Ramp{0.0f, inputGain / static_cast<float>(count)} : Ramp{inputGain, 0.0f};
    for (std::size_t k = 0; k < count; ++k)
    {
        const float kf = static_cast<float>(k);
        const float drive = s.drive.start + kf * s.drive.step;
        const float gain = input.start + kf * input.step;
        // Limited where every curve has long reached its end: a larger value would overflow inside the curve.
        u[k] = LimitTo(u[k] * drive * gain - (s.bias.start + kf * s.bias.step), -kWorkLimit, kWorkLimit);
    }

    // Runs between subtracting the bias and adding it back. With the hard clip and a bias of 3, a
    // sample of 2 passes as -1 and returns as 2, while the clipping points move to +13 and -7.
    const bool reached = Shape(s.curve, u, count);

    if (!oversampled)
    {
        for (std::size_t n = 0; n < frames; ++n)
        {
            const float nf = static_cast<float>(n);
            const float wet = s.wet.start + nf * s.wet.step;
            const float gain = s.outputGain.start + nf * s.outputGain.step;
            out[n] = (u[n] + s.bias.start + nf * s.bias.step) * gain * wet + x[n] * (1.0f - wet);
        }
    }
    else
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            const float kf = static_cast<float>(k);
            const float gain = s.outputGain.start + kf * s.outputGain.step;
            // The bias returns before the output gain is applied, as in the branch above, so both
            // quality settings scale it alike.
            u[k] = (u[k] + s.bias.start + kf * s.bias.step) * gain;
        }
        if (s.keepDry)
        {
            for (std::size_t k = 0; k < count; ++k)
            {
                const float wet = s.wet.start + static_cast<float>(k) * s.wet.step;
                u[k] = u[k] * wet + _dry[k] * (1.0f - wet);
            }
        }
        _oversamplers[c].Downsample(u, frames, out);
    }
    outAudio[c].MarkWritten();
    outEffectLed[c].Update(reached ? kTriggerPulse : 0.0f);
}

// Leaves a pending fade-in and the oversampler history as they are for the next full block.
template <std::size_t Channels>
void Saturator<Channels>::ProcessAlternateBlock(std::size_t) noexcept
{
    for (OutputLed& led : outEffectLed)
    {
        led.Update(0.0f);
    }
}

// Signal from before the reset would otherwise still come out of the filters in the first
// oversampled block.
template <std::size_t Channels>
void Saturator<Channels>::ResetState()
{
    for (PolyphaseOversampler& oversampler : _oversamplers)
    {
        oversampler.Clear();
    }
}

// The member definitions live here and the header declares this instance extern, so another
// channel count needs its own instantiation to link.
template class Saturator<2>;

} // namespace nd4
