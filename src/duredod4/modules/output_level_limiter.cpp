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

/** out = (in x gain - in) x wet share + in, per frame; true when a limited sample lies beyond full scale. Each
    channel's frames are read before they are written and the channels go in turn, as frame by frame, so an input
    that is one of the outputs reads what it read then. */
template <std::size_t N>
bool Mix(const float* const (&in)[N], float* const (&out)[N], const float* gains, const float* wetShares,
         std::size_t frames) noexcept
{
    std::size_t i = 0;
    bool over = false;
#if defined(__SSE2__)
    const __m128 top = _mm_set1_ps(kFullScale);
    const __m128 bottom = _mm_set1_ps(-kFullScale);
    __m128 beyond = _mm_setzero_ps();
    for (; i + 4 <= frames; i += 4)
    {
        const __m128 gain = _mm_loadu_ps(gains + i);
        const __m128 wet = _mm_loadu_ps(wetShares + i);
        for (std::size_t c = 0; c < N; ++c)
        {
            const __m128 dry = _mm_loadu_ps(in[c] + i);
            const __m128 limited = _mm_mul_ps(dry, gain);
            _mm_storeu_ps(out[c] + i, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(limited, dry), wet), dry));
            // Not inside: above, below or NaN.
            beyond = _mm_or_ps(beyond, _mm_or_ps(_mm_cmpnle_ps(limited, top), _mm_cmpnge_ps(limited, bottom)));
        }
    }
    over = _mm_movemask_ps(beyond) != 0;
#endif
    for (; i < frames; ++i)
    {
        for (std::size_t c = 0; c < N; ++c)
        {
            const float dry = in[c][i];
            const float limited = dry * gains[i];
            out[c][i] = (limited - dry) * wetShares[i] + dry;
            over |= !(limited <= kFullScale) | !(limited >= -kFullScale);
        }
    }
    return over;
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
    float* out[N] = {};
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

    // The envelope's state stays in registers for the block.
    const Coefficients attack = _attack;
    const Coefficients release = _release;
    float state = _state;
    float previousB1 = _previousB1;
    float envelope = _envelope;
    bool limiting = false;
    float gains[kAudioBufferSize];
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float x = level[i];
        const Coefficients set = x > envelope ? attack : release;
        if (set.b1 != previousB1)
        {
            // Keeps the output continuous when the filter switches between attack and release.
            state = state * (previousB1 + 1.0f) / (set.b1 + 1.0f);
        }
        const float y = set.a * x + set.c * state;
        state = x - set.b1 * state;
        previousB1 = set.b1;

        float gain = 1.0f;
        if (y >= 1.0f)
        {
            envelope = y;
            if (y > 1.0f)
            {
                // y^k in double precision, as exp(k ln y): the same float result at half the cost of pow.
                gain = static_cast<float>(std::exp(kGainExponent * std::log(static_cast<double>(y))));
            }
        }
        else
        {
            envelope = 1.0f;
        }
        gains[i] = gain;
        limiting |= gain < kLimitingGain;
    }
    _state = state;
    _previousB1 = previousB1;
    _envelope = envelope;

    float wetShares[kAudioBufferSize];
    for (std::size_t i = 0; i < frames; ++i)
    {
        wetShares[i] = mix.Next();
    }
    const bool over = Mix(in, out, gains, wetShares, frames);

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
