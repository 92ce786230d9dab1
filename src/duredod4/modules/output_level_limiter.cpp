#include "duredod4/modules/output_level_limiter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{

namespace
{

constexpr float kAttackAngle = 141.37167f;  // 45 pi
constexpr float kReleaseAngle = 678.58405f; // 216 pi
constexpr float kFullScale = 25.0f;
constexpr float kLimitingGain = 0.98f;

/** The level each frame drives the envelope with: the louder channel on the host scale over the threshold, 1 at
    least. */
template <std::size_t N>
void Levels(const float* const (&in)[N], std::size_t frames, float threshold, float* level) noexcept
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // max(v, p) gives what std::max(p, v) gives, NaN included (it keeps p); the same for the floor of 1.
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 gain = _mm_set1_ps(kPatchToHostGain);
    const __m128 over = _mm_set1_ps(threshold);
    const __m128 one = _mm_set1_ps(1.0f);
    for (; i + 4 <= frames; i += 4)
    {
        __m128 peak = _mm_setzero_ps();
        for (std::size_t c = 0; c < N; ++c)
        {
            peak = _mm_max_ps(_mm_andnot_ps(sign, _mm_loadu_ps(in[c] + i)), peak);
        }
        _mm_storeu_ps(level + i, _mm_max_ps(_mm_div_ps(_mm_mul_ps(gain, peak), over), one));
    }
#endif
    for (; i < frames; ++i)
    {
        float peak = 0.0f;
        for (std::size_t c = 0; c < N; ++c)
        {
            peak = std::max(peak, std::fabs(in[c][i]));
        }
        level[i] = std::max(1.0f, kPatchToHostGain * peak / threshold);
    }
}

} // namespace

template <std::size_t N>
typename OutputLevelLimiter<N>::Coefficients OutputLevelLimiter<N>::Compute(float timeExponent,
                                                                            float angle) const noexcept
{
    const float t = std::exp2(timeExponent);
    const float g = std::tan(angle / (t * 1000.0f * this->sampleRate));
    const float k = 1.0f / (g + 1.0f);
    Coefficients set;
    set.b1 = (g - 1.0f) * k;
    set.a = g * k;
    set.c = set.a - set.b1 * set.a;
    return set;
}

template <std::size_t N>
void OutputLevelLimiter<N>::Refresh(InputVar& input, Coefficients& set, float angle) noexcept
{
    if (input.IsFirstRead() || input.Peek() != input.lastValue)
    {
        set = Compute(input.Read(), angle);
    }
}

template <std::size_t N>
void OutputLevelLimiter<N>::ProcessBlock(std::size_t frames) noexcept
{
    const float previousActive = inActive.PreviousFirstReadAware();
    const float active = inActive.Read();
    const float target = active >= kGateThreshold ? 1.0f : 0.0f;
    BlockRamp mix(previousActive >= kGateThreshold ? 1.0f : 0.0f, target, frames);

    const float threshold = std::min(std::exp2(inThreshold.Read()), 1.0f);

    const float* in[N] = {};
    float* out[N];
    for (std::size_t c = 0; c < N; ++c)
    {
        in[c] = inAudio[c].Samples();
        out[c] = outAudio[c].samples;
        outAudio[c].MarkWritten();
    }

    Refresh(inAttack, _attack, kAttackAngle);
    Refresh(inRelease, _release, kReleaseAngle);

    if (this->resetPending)
    {
        this->resetPending = false;
        _state = 0.0f;
        _previousB1 = 0.0f;
        _envelope = 1.0f;
    }

    // Stage by stage: the level of every frame, then the envelope and gain frame by frame, then the outputs.
    float level[kAudioBufferSize];
    Levels(in, frames, threshold, level);

    bool limiting = false;
    float gains[kAudioBufferSize];
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float x = level[i];
        const Coefficients& set = x > _envelope ? _attack : _release;
        if (set.b1 != _previousB1)
        {
            // Keeps the output continuous when the filter switches between attack and release.
            _state = _state * (_previousB1 + 1.0f) / (set.b1 + 1.0f);
        }
        const float y = set.a * x + set.c * _state;
        _state = x - set.b1 * _state;
        _previousB1 = set.b1;

        float gain = 1.0f;
        if (y >= 1.0f)
        {
            _envelope = y;
            if (y > 1.0f)
            {
                // y^k in double precision, as exp(k ln y): the same float result at half the cost of pow.
                gain = static_cast<float>(std::exp(kGainExponent * std::log(static_cast<double>(y))));
            }
        }
        else
        {
            _envelope = 1.0f;
        }
        gains[i] = gain;
        limiting = limiting || gain < kLimitingGain;
    }

    // Frame by frame and each channel in turn, as an input may be one of the outputs.
    bool over = false;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float wetShare = mix.Next();
        const float gain = gains[i];
        for (std::size_t c = 0; c < N; ++c)
        {
            const float dry = in[c][i];
            const float limited = dry * gain;
            out[c][i] = (limited - dry) * wetShare + dry;
            over = over || !(limited <= kFullScale && limited >= -kFullScale);
        }
    }

    outLimiterActiveLed.Update(limiting ? kTriggerPulse : 0.0f);
    outOverLed.Update(over ? kTriggerPulse : 0.0f);
}

template <std::size_t N>
void OutputLevelLimiter<N>::ProcessAlternateBlock(std::size_t) noexcept
{
    outLimiterActiveLed.Update(0.0f);
    outOverLed.Update(0.0f);
}

template class OutputLevelLimiter<2>;

} // namespace nd4
