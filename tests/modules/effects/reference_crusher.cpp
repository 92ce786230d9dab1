// The crusher as it was before its channels ran in one loop, kept to compare the sound against.

#include "modules/effects/reference_crusher.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_fallback.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/unconnected_channels.h"

namespace nd4::reference
{

namespace
{

constexpr float kHoldCeilingHz = 44000.0f;
/** Beyond 2^24 a float countdown no longer moves when 1 is taken from it. */
constexpr float kLongestHoldFrames = 16777216.0f;
constexpr float kWindow = 5.0f;
constexpr float kDeadZoneLimit = 0.00012207031f; // 2^-13 of the window
constexpr float kGuard = 1e-22f;

} // namespace

template <std::size_t Channels>
int Crusher<Channels>::BitDepth(float bits) noexcept
{
    // 5 gives a = 8 and so 9 bits. An a of exactly 15 falls through and still yields 16, the same
    // as the early return.
    const float a = 1.6f * bits;
    if (a > 15.0f)
    {
        return 16;
    }
    return static_cast<int>(std::floor(LimitTo(a, 0.0f, 15.0f))) + 1;
}

template <std::size_t Channels>
void Crusher<Channels>::ResetState()
{
    for (Channel& channel : _channels)
    {
        // At 0 the next held frame takes a new sample. The held value and the high-pass memory are
        // left as they are.
        channel.countdown = 0.0f;
    }
}

template <std::size_t Channels>
void Crusher<Channels>::ProcessBlock(std::size_t frames) noexcept
{
    const float rate = this->sampleRate;
    const bool acChanged = inACCoupling.IsFirstRead() || !SameValue(inACCoupling.Peek(), inACCoupling.PreviousPlain());
    if (acChanged)
    {
        // pi x 0.5 / rate, used directly in place of its tangent, which is practically equal for
        // so small an angle. At 44100 Hz, k is about 0.0000356.
        const float k = 1.5707964f / rate; // 0.5 Hz
        _acB = 1.0f / (k + 1.0f);
        _acQ = (k - 1.0f) * _acB;
        for (Channel& channel : _channels)
        {
            // The high-pass restarts from silence whenever its switch input changes, so it does
            // not resume from samples of an earlier use.
            channel.previousIn = 0.0f;
            channel.previousOut = 0.0f;
        }
    }

    BlockSettings s{};
    s.bias = FiniteOr(inCrushBias.Read(), 0.0f);
    const float holdHz = kMiddleCHz * std::exp2(inDownsamplingRate.Read());
    s.acCoupling = inACCoupling.Read() >= kGateThreshold;
    const int bits = BitDepth(inBitcrush.Read());
    s.quantise = bits <= 15;
    s.levels = std::exp2(static_cast<float>(bits));
    // Half a code step in volts, capped at about 0.00122 V. The cap governs below 12 bits; at 15
    // bits the half step of about 0.00015 V is the smaller.
    s.deadZone = std::min(0.5f / s.levels, kDeadZoneLimit) * 10.0f;
    s.hold = holdHz < rate && holdHz <= kHoldCeilingHz;
    // 44100 Hz over a hold rate of 8820 Hz gives 5 frames. A hold rate of 0 makes the quotient
    // infinite, which the cap turns into a finite count.
    s.holdPeriod = std::min(rate / holdHz, kLongestHoldFrames);

    // An empty block divides by 1 instead of 0.
    const float steps = static_cast<float>(std::max<std::size_t>(frames, 1));
    s.wetStart = LimitTo(0.1f * inMix.PreviousFirstReadAware(), 0.0f, 1.0f);
    s.wetStep = (LimitTo(0.1f * inMix.Read(), 0.0f, 1.0f) - s.wetStart) / steps;
    s.gainStart = FiniteOr(0.2f * inOutputGain.PreviousFirstReadAware(), 0.0f);
    s.gainStep = (FiniteOr(0.2f * inOutputGain.Read(), 0.0f) - s.gainStart) / steps;

    outACCouplingLed.Update(s.acCoupling ? kTriggerPulse : 0.0f);

    std::size_t connectedCount = 0;
    std::size_t connected = 0;
    for (std::size_t c = 0; c < Channels; ++c)
    {
        if (inAudio[c].IsAudioConnected())
        {
            const bool over = ProcessChannel(c, frames, s);
            outInputClipLed[c].Update(over ? kTriggerPulse : 0.0f);
            ++connectedCount;
            // Ends as the last connected channel, and is the only one when the count is 1, the
            // case in which the mono copy may use it.
            connected = c;
        }
    }

    FillUnconnectedChannels<Channels>(inAudio, outAudio, connected, connectedCount == 1 && _copyMonoToSecondChannel,
                                      frames, [this](std::size_t c) { outInputClipLed[c].Update(0.0f); });
}

template <std::size_t Channels>
bool Crusher<Channels>::ProcessChannel(std::size_t c, std::size_t frames, const BlockSettings& s) noexcept
{
    const float* in = inAudio[c].Samples();
    float* const out = outAudio[c].samples;
    Channel& ch = _channels[c];
    // The codes 0 to levels - 1 span the full 10 V: with 1 bit the step is 10, so the output is
    // either -5 or 5.
    const float codeStep = 10.0f / (s.levels - 1.0f);
    // A hold never outlasts one period of the current rate, so a faster rate takes effect within a period.
    ch.countdown = std::min(ch.countdown, s.holdPeriod);
    bool over = false;
    float wet = s.wetStart;
    float gain = s.gainStart;

    for (std::size_t n = 0; n < frames; ++n)
    {
        const float input = in[n];
        if (s.hold)
        {
            if (ch.countdown <= 0.0f)
            {
                // Adding the period, not assigning it, carries the fraction over. A period of 2.5
                // takes samples at frames 0, 3, 5 and 8, which averages 2.5.
                ch.countdown += s.holdPeriod;
                ch.held = input;
            }
            ch.countdown -= 1.0f;
        }
        else
        {
            ch.held = input;
        }

        float x = ch.held - s.bias;
        if (s.quantise)
        {
            // Tested before the limits below cut the signal, and relative to the bias.
            over |= std::fabs(x) > kWindow;
            // Without the dead zone, faint noise around the bias would flip between the two middle
            // codes.
            const float o = std::fabs(x) < s.deadZone ? 0.5f : 0.1f * x + 0.5f;
            // Non-negative, so truncation is the floor.
            const float code = static_cast<float>(static_cast<int>(LimitTo(o, 0.0f, 1.0f) * s.levels));
            // A signal at the top of the window gets the code `levels`, one past the last: with 3
            // bits 8 x 10 / 7 - 5 is 6.43, which the clamp brings back to 5.
            x = std::clamp(code * codeStep - kWindow, -kWindow, kWindow);
        }
        float y = x + s.bias;
        if (s.acCoupling)
        {
            // Works on the signal with the bias added back, so the constant part of the bias is
            // filtered out as well.
            const float high = (y - ch.previousIn) * _acB - ch.previousOut * _acQ + kGuard;
            ch.previousIn = y;
            ch.previousOut = high;
            y = high;
        }
        // The dry share uses the sample before the hold and is not scaled by the output gain.
        out[n] = wet * gain * y + input * (1.0f - wet);
        wet += s.wetStep;
        gain += s.gainStep;
    }
    outAudio[c].MarkWritten();
    return over;
}

template class Crusher<2>;

} // namespace nd4::reference
