#include "modules/effect_kernels/reference_standard_reverb.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/prime_table.h"
#include "duredod4/blocks/rate_sized_storage.h"

namespace nd4::reference
{

namespace
{

/** Seconds per frame of sample rate that fix each length; the early taps and lines follow the size scale, the
    all-passes do not. */
constexpr float kEarlyFactors[2] = {0.012993197f, 0.021020407f};
constexpr float kLineFactors[StandardReverb::kLines] = {0.058480725f, 0.06952381f, 0.08269841f, 0.09834467f};
constexpr float kAllPassFactors[StandardReverb::kLines] = {0.0058276644f, 0.0076643988f, 0.01430839f, 0.020022675f};
/** Twice the longest line factor: the buffer length that holds every line at the largest scale. */
constexpr float kBufferFactor = 0.19668934f;
/** With every length at most the table's largest prime, this buffer holds even the interleaved input delay. */
constexpr uint32_t kMaxBufferLength = uint32_t{1} << 19;

constexpr float kLoopGuard = 1e-22f;
constexpr float kLowCutRadiansPerSecond = 1622.0785f; // 2 pi x 258.16
constexpr double kDampingReferenceRate = 44100.0;
/** Largest loop gain of any line at any frequency, so the network always decays. */
constexpr float kMaxLoopGain = 0.9999f;
constexpr float kMaxAllPassGain = 0.99f;
constexpr float kMixLimit = 20.0f;

/** A frame count for the prime lookup: whole frames, NaN and negatives as 0, huge values as the largest int. */
int32_t ToFrames(float x) noexcept
{
    if (!(x > 0.0f))
    {
        return 0;
    }
    return x < 2147483520.0f ? static_cast<int32_t>(x) : 2147483647;
}

bool Changed(const InputVar& input) noexcept
{
    return input.IsFirstRead() || !SameValue(input.Peek(), input.lastValue);
}

} // namespace

StandardReverb::StandardReverb(float rate) : Module<StandardReverb>(rate)
{
    AllocateBuffers();
}

namespace
{

uint32_t BufferLengthFor(float sampleRate) noexcept
{
    const float rate = std::trunc(sampleRate);
    const float wanted = std::floor(rate * kBufferFactor + 0.5f);
    // At least one stereo frame, so an interleaved pair always fits.
    uint32_t length = 2;
    while (static_cast<float>(length) < wanted && length < kMaxBufferLength)
    {
        length <<= 1;
    }
    return length;
}

} // namespace

void StandardReverb::ReserveForSampleRate(float rate)
{
    const uint32_t length = BufferLengthFor(rate);
    ReserveSpare(_input, _spareInput, length);
    for (std::size_t i = 0; i < kLines; ++i)
    {
        ReserveSpare(_line[i], _spareLine[i], length);
    }
}

void StandardReverb::AllocateBuffers()
{
    const uint32_t length = BufferLengthFor(sampleRate);
    SizeFromSpare(_input, _spareInput, length);
    for (std::size_t i = 0; i < kLines; ++i)
    {
        SizeFromSpare(_line[i], _spareLine[i], length);
    }
    _mask = length - 1;
    ClearBuffers();
}

void StandardReverb::ClearBuffers() noexcept
{
    std::fill(_input.begin(), _input.end(), 0.0f);
    for (std::vector<float>& line : _line)
    {
        std::fill(line.begin(), line.end(), 0.0f);
    }
}

void StandardReverb::UpdateSize() noexcept
{
    const double q = 0.4 * static_cast<double>(inSize.Read());
    const int index = (q < 0.0 || q != q) ? 0 : (q > 3.0 ? 3 : static_cast<int>(std::floor(q)));
    _scale = kSizeScales[index];

    const float rate = sampleRate;
    for (std::size_t t = 0; t < 2; ++t)
    {
        _lengths.early[t] = TryToFindFirstPrimeBelowOrEqual(ToFrames(kEarlyFactors[t] * rate * _scale));
    }
    for (std::size_t i = 0; i < kLines; ++i)
    {
        _lengths.line[i] = TryToFindFirstPrimeBelowOrEqual(ToFrames(kLineFactors[i] * rate * _scale));
        _lengths.allPass[i] = TryToFindFirstPrimeBelowOrEqual(ToFrames(kAllPassFactors[i] * rate));
    }

    // Tap t reads the input frame written early[t] frames before; a line's read position sees what its write
    // position stored line[i] frames before.
    const uint32_t l0 = static_cast<uint32_t>(_lengths.early[0]);
    const uint32_t l1 = static_cast<uint32_t>(_lengths.early[1]);
    _inputWrite = (2 * l1) & _mask;
    _tapRead[0] = (2 * (l1 - l0)) & _mask;
    _tapRead[1] = 0;
    for (std::size_t i = 0; i < kLines; ++i)
    {
        const uint32_t d = static_cast<uint32_t>(_lengths.line[i]);
        const uint32_t a = static_cast<uint32_t>(_lengths.allPass[i]);
        _lineWrite[i] = d & _mask;
        _allPassPosition[i] = (d - a) & _mask;
        _highPass[i] = 0.0f;
        _previousRaw[i] = 0.0f;
        _filtered[i] = 0.0f;
    }
    _lineRead = 0;
}

void StandardReverb::UpdateDecay() noexcept
{
    const float r = _scale < FLT_MIN ? 0.0f : std::sqrt(_scale);
    const float time = std::exp2(0.33923173f * NumberOr(inDecay.Read(), 0.0f));
    const float w = 0.5f * std::exp2(-0.3321928f * NumberOr(inHighFreqDecayRatio.Read(), 0.0f));
    const double ratio = static_cast<double>((1.0f - w) / w);
    for (std::size_t i = 0; i < kLines; ++i)
    {
        const float exponent = -3.0f * static_cast<float>(_lengths.line[i]) / (0.4f * sampleRate * _scale * time * r);
        // Below 1 whatever the decay asks, so every line loses energy on each pass.
        const float g = LimitTo(static_cast<float>(std::exp2(static_cast<double>(exponent) * 3.321928094887362)), 0.0f,
                                kMaxLoopGain);
        const double p = std::pow(static_cast<double>(g), ratio);
        float f = static_cast<float>((kDampingReferenceRate + kDampingReferenceRate * (p - 1.0) / (p + 1.0)) /
                                     static_cast<double>(sampleRate));
        // The formula is made for 44.1 kHz and above, where f stays within 0..1. Below, f passes 1 and the
        // damping low-pass turns into a filter that lifts the highs by g f / (2 - f) at Nyquist: the highs then
        // ring longer than the lows and, as f nears 2, the loop grows without bound. Capped at 1 the filter is at
        // worst a plain gain g, so no frequency outlasts the set decay.
        f = f == f ? LimitTo(f, 0.0f, 1.0f) : 1.0f;
        _gain[i] = g;
        _dampForward[i] = g * f;
        _dampFeedback[i] = f - 1.0f;
    }
}

void StandardReverb::UpdateLowCut() noexcept
{
    const float v = NumberOr(inLowFreqCutoff.Read(), 0.0f);
    _lowCut = 1.0f / (std::exp2(v) * kLowCutRadiansPerSecond / sampleRate + 1.0f);
}

void StandardReverb::ProcessBlock(std::size_t frames) noexcept
{
    const bool wasReset = resetPending;
    resetPending = false;
    const float* inL = inAudioLeft.Samples();
    const float* inR = inAudioRight.Samples();

    const float mixPrevious = LimitTo(NumberOr(inMix.PreviousFirstReadAware(), 0.0f), -kMixLimit, kMixLimit);
    const float mixCurrent = LimitTo(NumberOr(inMix.Read(), 0.0f), -kMixLimit, kMixLimit);

    if (wasReset)
    {
        ClearBuffers();
    }

    const bool sizeChanged = Changed(inSize);
    const bool decayChanged = Changed(inDecay) || Changed(inHighFreqDecayRatio) || sizeChanged;
    const bool lowCutChanged = Changed(inLowFreqCutoff) || sizeChanged;
    if (sizeChanged)
    {
        UpdateSize();
    }
    if (decayChanged)
    {
        UpdateDecay();
    }
    if (lowCutChanged)
    {
        UpdateLowCut();
    }
    const float diffusion = inDiffusion.Read();
    if (frames == 0)
    {
        return;
    }

    const float allPassGain =
        LimitTo(NumberOr((-0.062f * diffusion - 0.01f) * std::sqrt(_scale), 0.0f), -kMaxAllPassGain, kMaxAllPassGain);
    const float dry = 1.0f;
    BlockRamp wet(mixPrevious / 10.0f, mixCurrent / 10.0f, frames);

    float* const input = _input.data();
    float* const line[kLines] = {_line[0].data(), _line[1].data(), _line[2].data(), _line[3].data()};
    const uint32_t mask = _mask;
    const float k = _lowCut;
    uint32_t inputWrite = _inputWrite & mask;
    uint32_t tap0 = _tapRead[0] & mask;
    uint32_t tap1 = _tapRead[1] & mask;
    uint32_t lineRead = _lineRead & mask;
    uint32_t lineWrite[kLines];
    uint32_t allPass[kLines];
    float y[kLines];
    float h[kLines];
    float previousRaw[kLines];
    for (std::size_t i = 0; i < kLines; ++i)
    {
        lineWrite[i] = _lineWrite[i] & mask;
        allPass[i] = _allPassPosition[i] & mask;
        y[i] = _filtered[i];
        h[i] = _highPass[i];
        previousRaw[i] = _previousRaw[i];
    }

    for (std::size_t n = 0; n < frames; ++n)
    {
        const float xL = inL[n];
        const float xR = inR[n];
        input[inputWrite] = xL;
        input[inputWrite + 1] = xR;
        const float tL0 = 0.8f * input[tap0];
        const float tR0 = 0.6f * input[tap0 + 1];
        const float tL1 = 0.4f * input[tap1];
        const float tR1 = 0.5f * input[tap1 + 1];

        const float s = xL + xR + kLoopGuard;
        const float j = -0.5f * (y[0] + y[1] + y[2] + y[3]);
        const float lineIn[kLines] = {y[1] + s + tL0 + j, y[2] + s - tR0 + j, y[3] + s + tL1 + j, y[0] + s - tR1 + j};

        for (std::size_t i = 0; i < kLines; ++i)
        {
            const float r = line[i][allPass[i]];
            const float w = lineIn[i] + allPassGain * r;
            line[i][lineWrite[i]] = w;
            line[i][allPass[i]] = r - allPassGain * w;
            const float o = line[i][lineRead];
            h[i] = k * (o - previousRaw[i] + h[i]);
            previousRaw[i] = o;
            y[i] = _dampForward[i] * h[i] - _dampFeedback[i] * y[i];
        }

        const float sum = y[0] + y[1] + y[2] + y[3];
        const float difference = 0.5f * (y[0] - y[2]) - 0.866f * y[1] + 0.866f * y[3];
        const float wetGain = wet.Next();
        outAudioLeft.samples[n] = xL * dry + (tL0 + tL1 + 0.125f * (sum + difference)) * wetGain;
        outAudioRight.samples[n] = xR * dry + (tR0 + tR1 + 0.125f * (sum - difference)) * wetGain;

        inputWrite = (inputWrite + 2) & mask;
        tap0 = (tap0 + 2) & mask;
        tap1 = (tap1 + 2) & mask;
        lineRead = (lineRead + 1) & mask;
        for (std::size_t i = 0; i < kLines; ++i)
        {
            lineWrite[i] = (lineWrite[i] + 1) & mask;
            allPass[i] = (allPass[i] + 1) & mask;
        }
    }
    outAudioLeft.MarkWritten();
    outAudioRight.MarkWritten();

    _inputWrite = inputWrite;
    _tapRead[0] = tap0;
    _tapRead[1] = tap1;
    _lineRead = lineRead;
    for (std::size_t i = 0; i < kLines; ++i)
    {
        _lineWrite[i] = lineWrite[i];
        _allPassPosition[i] = allPass[i];
        _filtered[i] = y[i];
        _highPass[i] = h[i];
        _previousRaw[i] = previousRaw[i];
    }
}

} // namespace nd4::reference
