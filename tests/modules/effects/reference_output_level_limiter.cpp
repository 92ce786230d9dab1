// The output limiter as it was before it ran in stages, kept to compare the sound against.

#include "modules/effects/reference_output_level_limiter.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"

namespace nd4::reference
{

namespace
{

constexpr float kAttackAngle = 141.37167f;  // 45 pi
constexpr float kReleaseAngle = 678.58405f; // 216 pi
// Full scale in patch volts: 25 x 0.04 is 1 on the host scale.
constexpr float kFullScale = 25.0f;
constexpr float kLimitingGain = 0.98f;

} // namespace

template <std::size_t N>
typename OutputLevelLimiter<N>::Coefficients OutputLevelLimiter<N>::Compute(float timeExponent,
                                                                            float angle) const noexcept
{
    const float t = std::exp2(timeExponent);
    // With the default 0.2 ms attack at 44100 Hz the angle is 141.37 / 8820, so g is about 0.016,
    // b1 about -0.968 and a about 0.0158.
    const float g = std::tan(angle / (t * 1000.0f * this->sampleRate));
    const float k = 1.0f / (g + 1.0f);
    Coefficients set;
    set.b1 = (g - 1.0f) * k;
    set.a = g * k;
    // Folds the two equal forward taps of the filter into one factor on the stored state. A
    // constant input then comes out at gain 1, so the envelope settles on the true level.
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

    // An exponent of -1 gives 0.5; positive exponents all end at 1, so the threshold cannot exceed
    // full scale.
    const float threshold = std::min(std::exp2(inThreshold.Read()), 1.0f);

    const float* in[N];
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
        // The envelope filter climbs from 0, so gain reduction starts only once its output passes
        // 1.
        _state = 0.0f;
        _previousB1 = 0.0f;
        _envelope = 1.0f;
    }

    bool limiting = false;
    bool over = false;
    for (std::size_t i = 0; i < frames; ++i)
    {
        float peak = 0.0f;
        for (std::size_t c = 0; c < N; ++c)
        {
            // One peak for all channels gives them one gain. A NaN sample loses this comparison
            // and does not reach the envelope.
            peak = std::max(peak, std::fabs(in[c][i]));
        }
        // The floor of 1 lets the envelope rest at the threshold instead of following quiet
        // passages down. A peak of 50 with threshold 1 gives 2.
        const float x = std::max(1.0f, kPatchToHostGain * peak / threshold);

        // Compared with the envelope of the previous frame: a level above it uses the attack, an
        // equal or lower one the release.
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
            // For y = 2 the gain is about 0.505, so a level of 2 comes out as 2^(1/64), about
            // 1.011. Values below 1 leave the gain at 1 and the stored envelope at its floor.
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

        // Advanced once per frame, outside the channel loop, so the channels fade together.
        const float wetShare = mix.Next();
        for (std::size_t c = 0; c < N; ++c)
        {
            const float dry = in[c][i];
            const float limited = dry * gain;
            // Written this way, a share of 0 returns the dry sample exactly.
            out[c][i] = (limited - dry) * wetShare + dry;
            // The negated range test also counts a NaN as over.
            over = over || !(limited <= kFullScale && limited >= -kFullScale);
        }
        limiting = limiting || gain < kLimitingGain;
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

} // namespace nd4::reference
