/*
 * Reduces sample rate and bit depth, with an optional high-pass, and blends the result with the
 * dry input. ProcessBlock turns the controls into one BlockSettings, then hands the connected
 * channels to ProcessChannels in pairs, with a single one for an odd remainder. ProcessChannels
 * copies each channel's state into locals, runs a loop specialised for the active switches, and
 * writes the state back. Unconnected channels are filled last, since that step may need a finished
 * output to copy.
 */
#include "duredod4/modules/crusher.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_fallback.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/unconnected_channels.h"

namespace nd4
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
    // Maps the control to 1..16 bits: 0 gives 1, 5 gives 8 + 1 = 9, and anything above 9.375 gives
    // 16, which the caller treats as no quantising.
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
        // A countdown of zero makes the next held sample a fresh capture. The held value needs no
        // clearing because that capture overwrites it.
        channel.countdown = 0.0f;
    }
}

template <std::size_t Channels>
void Crusher<Channels>::ProcessBlock(std::size_t frames) noexcept
{
    const float rate = this->sampleRate;
    // Tested before the Read further down, which would make the previous and current values equal.
    const bool acChanged = inACCoupling.IsFirstRead() || !SameValue(inACCoupling.Peek(), inACCoupling.PreviousPlain());
    if (acChanged)
    {
        // Coefficients of a first-order high-pass; k is pi times 0.5 Hz over the rate. At 48000 Hz
        // k is about 0.0000327, which puts _acQ just above -1 and makes the offset fade slowly.
        const float k = 1.5707964f / rate; // 0.5 Hz
        _acB = 1.0f / (k + 1.0f);
        _acQ = (k - 1.0f) * _acB;
        for (Channel& channel : _channels)
        {
            // The filter's history is not updated while it is off, so it starts from rest instead
            // of from stale samples.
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
    // Half a code, but at most 2^-13, as a share of the 10-wide window. Up to 12 bits the limit
    // applies, about 0.00122; at 13 bits half a code is smaller and is used instead.
    s.deadZone = std::min(0.5f / s.levels, kDeadZoneLimit) * 10.0f;
    // At or above the sample rate, or beyond the ceiling, holding is switched off and each sample
    // passes straight on.
    s.hold = holdHz < rate && holdHz <= kHoldCeilingHz;
    s.holdPeriod = std::min(rate / holdHz, kLongestHoldFrames);

    // At least 1, so an empty block does not divide by zero.
    const float steps = static_cast<float>(std::max<std::size_t>(frames, 1));
    // The previous value must be fetched before Read. The ramp reaches its end value at the start
    // of the next block, not on this block's last frame.
    s.wetStart = LimitTo(0.1f * inMix.PreviousFirstReadAware(), 0.0f, 1.0f);
    s.wetStep = (LimitTo(0.1f * inMix.Read(), 0.0f, 1.0f) - s.wetStart) / steps;
    // A control value of 5 is unity gain.
    s.gainStart = FiniteOr(0.2f * inOutputGain.PreviousFirstReadAware(), 0.0f);
    s.gainStep = (FiniteOr(0.2f * inOutputGain.Read(), 0.0f) - s.gainStart) / steps;

    outACCouplingLed.Update(s.acCoupling ? kTriggerPulse : 0.0f);

    std::size_t connectedCount = 0;
    std::size_t connected = 0;
    std::size_t pending[Channels];
    for (std::size_t c = 0; c < Channels; ++c)
    {
        if (inAudio[c].IsAudioConnected())
        {
            pending[connectedCount++] = c;
            connected = c;
        }
    }
    std::size_t k = 0;
    for (; k + 2 <= connectedCount; k += 2)
    {
        const std::size_t which[2] = {pending[k], pending[k + 1]};
        bool over[2];
        ProcessChannels(which, frames, s, over);
        outInputClipLed[which[0]].Update(over[0] ? kTriggerPulse : 0.0f);
        outInputClipLed[which[1]].Update(over[1] ? kTriggerPulse : 0.0f);
    }
    if (k < connectedCount)
    {
        const std::size_t which[1] = {pending[k]};
        bool over[1];
        ProcessChannels(which, frames, s, over);
        outInputClipLed[which[0]].Update(over[0] ? kTriggerPulse : 0.0f);
    }

    FillUnconnectedChannels<Channels>(inAudio, outAudio, connected, connectedCount == 1 && _copyMonoToSecondChannel,
                                      frames, [this](std::size_t c) { outInputClipLed[c].Update(0.0f); });
}

template <std::size_t Channels>
template <std::size_t N>
void Crusher<Channels>::ProcessChannels(const std::size_t (&which)[N], std::size_t frames, const BlockSettings& s,
                                        bool (&over)[N]) noexcept
{
    // Everything the loop reads or changes is local: the outputs live in this object too, and would otherwise
    // force each value through memory on every sample.
    const float* in[N];
    float* out[N];
    // Working copies; changes are lost unless they are written back after the loop.
    Channel state[N];
    for (std::size_t k = 0; k < N; ++k)
    {
        in[k] = inAudio[which[k]].Samples();
        out[k] = outAudio[which[k]].samples;
        state[k] = _channels[which[k]];
        // A hold never outlasts one period of the current rate, so a faster rate takes effect within a period.
        state[k].countdown = std::min(state[k].countdown, s.holdPeriod);
    }
    const float bias = s.bias;
    const bool hold = s.hold;
    const float holdPeriod = s.holdPeriod;
    const bool quantise = s.quantise;
    const float levels = s.levels;
    const float deadZone = s.deadZone;
    const bool acCoupling = s.acCoupling;
    // Bit depth is at least 1, so levels is at least 2 and the divisor is never zero.
    const float codeStep = 10.0f / (s.levels - 1.0f);
    const float acB = _acB;
    const float acQ = _acQ;
    const float wetStep = s.wetStep;
    const float gainStep = s.gainStep;
    float wet = s.wetStart;
    float gain = s.gainStart;
    bool clipped[N] = {};

    // One loop is made for each combination of the block's switches, so that no sample tests them.
    const auto run = [&](auto holdOn, auto quantiseOn, auto acCouplingOn) noexcept {
        for (std::size_t n = 0; n < frames; ++n)
        {
#pragma GCC unroll 4
            for (std::size_t k = 0; k < N; ++k)
            {
                Channel& ch = state[k];
                const float input = in[k][n];
                if constexpr (decltype(holdOn)::value)
                {
                    if (ch.countdown <= 0.0f)
                    {
                        // Adding the period instead of assigning it keeps the fraction left over.
                        // A period of 2.5 captures at samples 0, 3, 5 and 8, which averages out
                        // correctly.
                        ch.countdown += holdPeriod;
                        ch.held = input;
                    }
                    ch.countdown -= 1.0f;
                }
                else
                {
                    ch.held = input;
                }

                // The bias is removed before quantising and added back afterwards, so it shifts
                // the grid of codes against the signal without shifting the signal's own level.
                float x = ch.held - bias;
                if constexpr (decltype(quantiseOn)::value)
                {
                    clipped[k] = clipped[k] || std::fabs(x) > kWindow;
                    // Values near zero are pinned to the middle, so tiny noise cannot flip between
                    // two codes. With 2 bits, 0 gives 0.5 x 4 = code 2 and an output of about
                    // 1.67, while -1 gives code 1 and about -1.67.
                    const float o = std::fabs(x) < deadZone ? 0.5f : 0.1f * x + 0.5f;
                    // Non-negative, so truncation is the floor.
                    const float code = static_cast<float>(static_cast<int>(LimitTo(o, 0.0f, 1.0f) * levels));
                    // Full scale yields a code equal to levels, one beyond the top: with 2 bits
                    // that is 4 x 3.33 - 5 = 8.33, which the clamp brings back to 5.
                    x = std::clamp(code * codeStep - kWindow, -kWindow, kWindow);
                }
                float y = x + bias;
                if constexpr (decltype(acCouplingOn)::value)
                {
                    // The tiny constant keeps the feedback from decaying into denormal numbers,
                    // which can be very slow to compute.
                    const float high = (y - ch.previousIn) * acB - ch.previousOut * acQ + kGuard;
                    ch.previousIn = y;
                    ch.previousOut = high;
                    y = high;
                }
                // The dry part is the input as it arrived, not held, and the output gain scales
                // the wet part alone.
                out[k][n] = wet * gain * y + input * (1.0f - wet);
            }
            // Advanced once per frame, after the channels, so they share the same mix and gain.
            wet += wetStep;
            gain += gainStep;
        }
    };
    // These nested lambdas turn the run-time switches into types one at a time, ending in the
    // matching instance of the loop.
    const auto withAC = [&](auto holdOn, auto quantiseOn) noexcept {
        if (acCoupling)
        {
            run(holdOn, quantiseOn, std::true_type{});
        }
        else
        {
            run(holdOn, quantiseOn, std::false_type{});
        }
    };
    const auto withQuantiser = [&](auto holdOn) noexcept {
        if (quantise)
        {
            withAC(holdOn, std::true_type{});
        }
        else
        {
            withAC(holdOn, std::false_type{});
        }
    };
    if (hold)
    {
        withQuantiser(std::true_type{});
    }
    else
    {
        withQuantiser(std::false_type{});
    }
    for (std::size_t k = 0; k < N; ++k)
    {
        _channels[which[k]] = state[k];
        outAudio[which[k]].MarkWritten();
        over[k] = clipped[k];
    }
}

template class Crusher<2>;

} // namespace nd4
