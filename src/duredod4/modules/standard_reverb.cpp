#include "duredod4/modules/standard_reverb.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <emmintrin.h>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/prime_table.h"
#include "duredod4/blocks/rate_sized_storage.h"

namespace nd4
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
    ReserveSpare(_lines, _spareLines, kLines * length);
}

void StandardReverb::AllocateBuffers()
{
    const uint32_t length = BufferLengthFor(sampleRate);
    SizeFromSpare(_input, _spareInput, length);
    SizeFromSpare(_lines, _spareLines, kLines * length);
    _mask = length - 1;
    ClearBuffers();
}

void StandardReverb::ClearBuffers() noexcept
{
    std::fill(_input.begin(), _input.end(), 0.0f);
    std::fill(_lines.begin(), _lines.end(), 0.0f);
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
    float* const lines = _lines.data();
    const uint32_t mask = _mask;
    const uint32_t length = mask + 1;
    uint32_t inputWrite = _inputWrite & mask;
    uint32_t tap0 = _tapRead[0] & mask;
    uint32_t tap1 = _tapRead[1] & mask;
    uint32_t lineRead = _lineRead & mask;
    uint32_t lineWrite[kLines];
    uint32_t allPass[kLines];
    for (std::size_t i = 0; i < kLines; ++i)
    {
        lineWrite[i] = _lineWrite[i] & mask;
        allPass[i] = _allPassPosition[i] & mask;
    }

    // Lane i of each vector belongs to line i. Every operation below is the one the line would do on its own, in
    // the same order, so the lanes give the same bits as four scalar loops.
    const __m128 g = _mm_set1_ps(allPassGain);
    const __m128 k = _mm_set1_ps(_lowCut);
    const __m128 dampForward = _mm_loadu_ps(_dampForward);
    const __m128 dampFeedback = _mm_loadu_ps(_dampFeedback);
    // The early taps, left and right of each, and the sign with which each line takes them.
    const __m128 tapGains = _mm_setr_ps(0.8f, -0.6f, 0.4f, -0.5f);
    __m128 y = _mm_loadu_ps(_filtered);
    __m128 h = _mm_loadu_ps(_highPass);
    __m128 previousRaw = _mm_loadu_ps(_previousRaw);
    float lane[kLines];
    _mm_storeu_ps(lane, y);
    float sum = lane[0] + lane[1] + lane[2] + lane[3];

    std::size_t n = 0;
    while (n < frames)
    {
        // A run of frames in which no position reaches the end of its buffer: positions then simply count up.
        uint32_t room = (length - inputWrite) / 2;
        room = std::min(room, (length - tap0) / 2);
        room = std::min(room, (length - tap1) / 2);
        room = std::min(room, length - lineRead);
        for (std::size_t i = 0; i < kLines; ++i)
        {
            room = std::min(room, length - lineWrite[i]);
            room = std::min(room, length - allPass[i]);
        }
        const std::size_t run = std::min<std::size_t>(room, frames - n);

        float* const in = input + inputWrite;
        const float* const early0 = input + tap0;
        const float* const early1 = input + tap1;
        const float* const read = lines + kLines * lineRead;
        float* const write0 = lines + kLines * lineWrite[0] + 0;
        float* const write1 = lines + kLines * lineWrite[1] + 1;
        float* const write2 = lines + kLines * lineWrite[2] + 2;
        float* const write3 = lines + kLines * lineWrite[3] + 3;
        float* const pass0 = lines + kLines * allPass[0] + 0;
        float* const pass1 = lines + kLines * allPass[1] + 1;
        float* const pass2 = lines + kLines * allPass[2] + 2;
        float* const pass3 = lines + kLines * allPass[3] + 3;

        for (std::size_t m = 0; m < run; ++m, ++n)
        {
            const float xL = inL[n];
            const float xR = inR[n];
            in[2 * m] = xL;
            in[2 * m + 1] = xR;
            // {tL0, -tR0, tL1, -tR1}
            const __m128i pair0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(early0 + 2 * m));
            const __m128i pair1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(early1 + 2 * m));
            const __m128 taps = _mm_mul_ps(_mm_castsi128_ps(_mm_unpacklo_epi64(pair0, pair1)), tapGains);

            const float s = xL + xR + kLoopGuard;
            const float j = -0.5f * sum;
            const __m128 rotated = _mm_shuffle_ps(y, y, _MM_SHUFFLE(0, 3, 2, 1));
            const __m128 lineIn =
                _mm_add_ps(_mm_add_ps(_mm_add_ps(rotated, _mm_set1_ps(s)), taps), _mm_set1_ps(j));

            const std::size_t at = kLines * m;
            const __m128 r = _mm_setr_ps(pass0[at], pass1[at], pass2[at], pass3[at]);
            const __m128 w = _mm_add_ps(lineIn, _mm_mul_ps(g, r));
            const __m128 back = _mm_sub_ps(r, _mm_mul_ps(g, w));
            float wLanes[kLines];
            float backLanes[kLines];
            _mm_storeu_ps(wLanes, w);
            _mm_storeu_ps(backLanes, back);
            // Per line the delay write comes before the all-pass write, as one line alone would do them.
            write0[at] = wLanes[0];
            pass0[at] = backLanes[0];
            write1[at] = wLanes[1];
            pass1[at] = backLanes[1];
            write2[at] = wLanes[2];
            pass2[at] = backLanes[2];
            write3[at] = wLanes[3];
            pass3[at] = backLanes[3];
            const __m128 o = _mm_loadu_ps(read + at);
            h = _mm_mul_ps(k, _mm_add_ps(_mm_sub_ps(o, previousRaw), h));
            previousRaw = o;
            y = _mm_sub_ps(_mm_mul_ps(dampForward, h), _mm_mul_ps(dampFeedback, y));

            _mm_storeu_ps(lane, y);
            sum = lane[0] + lane[1] + lane[2] + lane[3];
            const float difference = 0.5f * (lane[0] - lane[2]) - 0.866f * lane[1] + 0.866f * lane[3];
            float tapLanes[kLines];
            _mm_storeu_ps(tapLanes, taps);
            const float tL = tapLanes[0] + tapLanes[2];
            const float tR = -(tapLanes[1] + tapLanes[3]);
            const float wetGain = wet.Next();
            outAudioLeft.samples[n] = xL * dry + (tL + 0.125f * (sum + difference)) * wetGain;
            outAudioRight.samples[n] = xR * dry + (tR + 0.125f * (sum - difference)) * wetGain;
        }

        const uint32_t step = static_cast<uint32_t>(run);
        inputWrite = (inputWrite + 2 * step) & mask;
        tap0 = (tap0 + 2 * step) & mask;
        tap1 = (tap1 + 2 * step) & mask;
        lineRead = (lineRead + step) & mask;
        for (std::size_t i = 0; i < kLines; ++i)
        {
            lineWrite[i] = (lineWrite[i] + step) & mask;
            allPass[i] = (allPass[i] + step) & mask;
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
    }
    _mm_storeu_ps(_filtered, y);
    _mm_storeu_ps(_highPass, h);
    _mm_storeu_ps(_previousRaw, previousRaw);
}

} // namespace nd4
