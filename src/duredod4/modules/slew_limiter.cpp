/*
 * Follows one voltage with two independent responses, one of constant slope and one exponential,
 * which share the sample loop RunResponse and differ only in the follow step handed to it.
 * ProcessBlock first decides for each response whether it runs per sample or once per block, turns
 * the controls into rise and fall times, and deals with a pending start and with resets for
 * outputs that publish one value. It then runs whichever responses are left. Both runs start from
 * the same lastReset, so that field moves on only at the end of the block.
 */
#include "duredod4/modules/slew_limiter.h"

#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{
namespace
{

// Full skew makes one of the times 0, so this threshold also keeps the divisions by time away from
// zero.
constexpr float kInstantTime = 1e-6f;
// ln 100 / 2 pi: the one-pole covers 99 % of a step in the set time.
constexpr float kCornerTimesTime = 0.7329356f;
constexpr float kMaximumCornerShare = 0.45f;
// The linear response covers this many volts in the set time.
constexpr float kLinearSwing = 10.0f;
constexpr float kExpDenormalGuard = 1e-22f;

// After time x rate steps the remaining error is exp(-2 pi x fc x time) = exp(-ln 100), or 1 %.
// Very short times give 0, which makes the response equal the input: at 48 kHz the corner limit is
// 21600 Hz, reached at about 34 us.
float OnePoleCoefficient(float time, float rate) noexcept
{
    const float fc = kCornerTimesTime / time;
    if (fc > kMaximumCornerShare * rate)
    {
        return 0.0f;
    }
    return std::exp(-kTwoPi * fc / rate);
}

constexpr bool IsResetEdge(float previous, float current) noexcept
{
    return ClassifyGate(previous, current) == GateEdge::rising;
}

} // namespace

SlewLimiter::SlewLimiter(float rate) : Module<SlewLimiter>(rate)
{
    outLin.constantCapable = true;
    outExp.constantCapable = true;
}

void SlewLimiter::ResetState()
{
    expState = 0.0f;
}

template <typename Follow>
bool SlewLimiter::RunResponse(const Pass& pass, float& response, Follow follow) noexcept
{
    const float* s = inSignal.Samples();
    const std::size_t sStep = inSignal.ReadStep();
    const float* r = inReset.Samples();
    const std::size_t rStep = inReset.ReadStep();

    bool resetSeen = false;
    // Worked on as a local copy, because the other response still has to compare its first sample
    // with the same lastReset.
    float previousReset = lastReset;
    float state = response;
    for (std::size_t k = 0; k < pass.steps; ++k)
    {
        const float x = s[k * sStep];
        const float reset = r[k * rStep];
        if (IsResetEdge(previousReset, reset))
        {
            state = x;
            resetSeen = true;
        }
        else
        {
            state = follow(x, state);
        }
        // With an outStep of 0 each result overwrites sample 0, so the last step's value is the
        // one that stays.
        pass.out[k * pass.outStep] = state;
        previousReset = reset;
    }
    response = state;
    return resetSeen;
}

bool SlewLimiter::RunExponential(const Pass& pass, const Times& times) noexcept
{
    const bool riseInstant = times.rise < kInstantTime;
    const bool fallInstant = times.fall < kInstantTime;
    const float qRise = riseInstant ? 0.0f : OnePoleCoefficient(times.rise, pass.rate);
    const float qFall = fallInstant ? 0.0f : OnePoleCoefficient(times.fall, pass.rate);

    return RunResponse(pass, expState, [=](float x, float state) noexcept {
        const bool falling = x < state;
        if (falling ? fallInstant : riseInstant)
        {
            return x;
        }
        const float q = falling ? qFall : qRise;
        // The guard is far too small to hear, but stops the state from decaying into slow denormal
        // numbers when the input is silent.
        return q * state + kExpDenormalGuard + (1.0f - q) * x;
    });
}

bool SlewLimiter::RunLinear(const Pass& pass, const Times& times) noexcept
{
    const bool riseInstant = times.rise < kInstantTime;
    const bool fallInstant = times.fall < kInstantTime;
    // At 0.0625 s and 48 kHz a step is 10 / 3000 = 0.0033 V. A once-per-block pass of 64 frames
    // gets a rate of 750 Hz and so a step of 0.213 V, 64 times as much.
    const float riseStep = riseInstant ? 0.0f : kLinearSwing / (times.rise * pass.rate);
    const float fallStep = fallInstant ? 0.0f : kLinearSwing / (times.fall * pass.rate);

    return RunResponse(pass, linState, [=](float x, float state) noexcept {
        if (x > state)
        {
            state = riseInstant ? x : state + riseStep;
            // A step that would pass the input lands on it, so the output settles there instead of
            // swinging around it.
            state = state > x ? x : state;
        }
        else if (x < state)
        {
            state = fallInstant ? x : state - fallStep;
            state = state < x ? x : state;
        }
        return state;
    });
}

void SlewLimiter::ProcessBlock(std::size_t frames) noexcept
{
    const float blockRate = sampleRate / static_cast<float>(frames);
    const bool signalVaries = inSignal.IsAudioConnected();
    const bool resetVaries = inReset.IsAudioConnected();
    const bool linFullRate = !outLin.NeedsFirstSampleOnly();
    const bool expFullRate = !outExp.NeedsFirstSampleOnly();
    // A varying input has to be followed sample by sample even if only sample 0 is published, or
    // the state would miss what happened within the block.
    const bool linPerSample = linFullRate || signalVaries;
    const bool expPerSample = expFullRate || signalVaries;
    const Pass linPass{outLin.samples, linPerSample ? frames : 1, linFullRate ? 1u : 0u,
                       linPerSample ? sampleRate : blockRate};
    const Pass expPass{outExp.samples, expPerSample ? frames : 1, expFullRate ? 1u : 0u,
                       expPerSample ? sampleRate : blockRate};

    const bool div100 = inDiv100.Read() >= kGateThreshold;
    float time = VoltsToSeconds(inRate.Read());
    if (div100)
    {
        time /= 100.0f;
    }
    // A NaN skew CV leaves rises and falls alike, as 0 V does.
    const float skew = LimitTo(NumberOr(0.2f * inUpDown.Read(), 0.0f), -1.0f, 1.0f);
    // 2.5 V gives a skew of 0.5, which halves the fall time and leaves the rise time alone. Only
    // one of the two is ever shortened.
    const Times times{skew < 0.0f ? (1.0f + skew) * time : time, skew > 0.0f ? (1.0f - skew) * time : time};

    outDiv100Led.Update(div100 ? kTriggerPulse : 0.0f);

    const float* s = inSignal.Samples();
    const float* r = inReset.Samples();
    if (resetPending)
    {
        resetPending = false;
        lastReset = 0.0f;
        linState = s[0];
        expState = s[0];
    }

    outLin.MarkWritten();
    outExp.MarkWritten();

    // A response that publishes one value per block cannot show where in the block a reset came, so any reset edge
    // in the block sets it to the block's first input value.
    bool resetSeen = false;
    bool linDone = false;
    bool expDone = false;
    // A constant reset input needs no scan: RunResponse compares its one value with lastReset
    // itself.
    if ((!linFullRate || !expFullRate) && resetVaries)
    {
        float previous = lastReset;
        for (std::size_t k = 0; k < frames && !resetSeen; ++k)
        {
            resetSeen = IsResetEdge(previous, r[k]);
            previous = r[k];
        }
        if (resetSeen)
        {
            if (!linFullRate)
            {
                linState = s[0];
                outLin.samples[0] = s[0];
                linDone = true;
            }
            if (!expFullRate)
            {
                expState = s[0];
                outExp.samples[0] = s[0];
                expDone = true;
            }
        }
    }

    // A response already set by the scan is skipped, as a further step would move it off the value
    // just published.
    if (!expDone && RunExponential(expPass, times))
    {
        resetSeen = true;
    }
    if (!linDone && RunLinear(linPass, times))
    {
        resetSeen = true;
    }

    outResetLed.Update(resetSeen ? kTriggerPulse : 0.0f);
    // The next block compares its first sample with this one, so an edge on the block boundary is
    // found, and found once.
    lastReset = resetVaries ? r[frames - 1] : r[0];
}

} // namespace nd4
