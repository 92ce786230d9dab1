/*
 * Sums N stereo channels with volume and balance onto one mix and scales it by an output level.
 * ProcessBlock chooses between two paths: ProcessFrames computes the whole block with ramps, while
 * ProcessFirstFrame computes sample 0 alone from the current control values. Both rely on Gain,
 * FactorsOf and LimitContribution but spell out the mixing separately, so a change to the mixing
 * rule has to be made in each.
 */
#include "duredod4/modules/stereo_mixer.h"

#include <cmath>

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/hybrid_input.h"

namespace nd4
{

namespace
{

float Gain(float volume) noexcept
{
    // The comparison is false for NaN, so a NaN volume ends up as gain 100. A volume of 600 scales
    // to 120 and also gives 100; -5 gives 0.
    const float g = 0.2f * volume;
    return LimitTo(g < 100.0f ? g : 100.0f, 0.0f, 100.0f);
}

/** Adds factor(k) x s(k) x gain(k), limited, to `sum` for one side of one channel. */
void AddSide(float* sum, const HybridInputBuffer& input, float f0, float f1, float g0, float d, float n,
             std::size_t frames) noexcept
{
    // The side factor arrives as its two end values and is turned into a step here, whereas d is
    // already the gain's step per sample.
    const float df = (f1 - f0) / n;
    // A value-fed input supplies one number for the block, yet the loop still runs per frame
    // because gain and balance may be ramping.
    if (input.IsFedByValue())
    {
        const float s = input.FedValue();
        for (std::size_t k = 0; k < frames; ++k)
        {
            const float kf = static_cast<float>(k);
            // The limit applies to the finished product before it is added. The sum itself is not
            // limited: five channels at 100 reach 500.
            sum[k] += LimitContribution((f0 + kf * df) * s * (g0 + kf * d));
        }
        return;
    }
    const float* in = input.Samples();
    for (std::size_t k = 0; k < frames; ++k)
    {
        const float kf = static_cast<float>(k);
        sum[k] += LimitContribution((f0 + kf * df) * in[k] * (g0 + kf * d));
    }
}

} // namespace

template <std::size_t N, bool Bipolar, bool ChannelOutputs, bool Balance>
StereoMixer<N, Bipolar, ChannelOutputs, Balance>::StereoMixer(float rate) : Base(rate)
{
    for (std::size_t j = 0; j < N; ++j)
    {
        outSignalL[j].constantCapable = true;
        outSignalR[j].constantCapable = true;
    }
    outMixL.constantCapable = true;
    outMixR.constantCapable = true;
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs, bool Balance>
auto StereoMixer<N, Bipolar, ChannelOutputs, Balance>::FactorsOf(float balance, bool bothSides) noexcept -> SideFactors
{
    const float b = kBalancePerVolt * balance;
    if (bothSides)
    {
        // A balance of 2.5 gives b = 0.5, so left is 0.5 and right is 1.5 held at 1.
        return {LimitTo(1.0f - b, 0.0f, 1.0f), LimitTo(1.0f + b, 0.0f, 1.0f)};
    }
    // b is limited before it becomes an angle, since beyond pi/2 the cosine would turn negative
    // and invert the left side. A balance of 2.5 gives about 0.383 left and 0.924 right.
    const float theta = (LimitTo(b, -1.0f, 1.0f) + 1.0f) * kQuarterPi;
    return {std::cos(theta), std::sin(theta)};
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs, bool Balance>
void StereoMixer<N, Bipolar, ChannelOutputs, Balance>::ProcessBlock(std::size_t frames) noexcept
{
    this->resetPending = false;
    // Both outputs have to agree, because the short path writes only sample 0 of each.
    if (outMixL.NeedsFirstSampleOnly() && outMixR.NeedsFirstSampleOnly())
    {
        ProcessFirstFrame();
    }
    else
    {
        ProcessFrames(frames);
    }
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs, bool Balance>
void StereoMixer<N, Bipolar, ChannelOutputs, Balance>::ProcessFrames(std::size_t frames) noexcept
{
    // The sums are built in these fixed-size arrays, so frames must not exceed kAudioBufferSize.
    float left[kAudioBufferSize];
    float right[kAudioBufferSize];
    for (std::size_t k = 0; k < frames; ++k)
    {
        left[k] = 0.0f;
        right[k] = 0.0f;
    }
    // An empty block divides by 1, which keeps the step calculations from dividing by zero.
    const float n = frames > 0 ? static_cast<float>(frames) : 1.0f;

    for (std::size_t j = 0; j < N; ++j)
    {
        const float g0 = Gain(inVolume[j].PreviousFirstReadAware());
        const float g1 = Gain(inVolume[j].Read());
        const float d = (g1 - g0) / n;
        const HybridInputBuffer& inL = inSignalL[j];
        const HybridInputBuffer& inR = inSignalR[j];
        const bool fedL = IsFed(inL);
        const bool fedR = IsFed(inR);
        const bool silentL = inL.IsSilent(frames);
        const bool silentR = inR.IsSilent(frames);
        // A zero start gain alone is not enough to skip: a fade-in from 0 has a nonzero d and must
        // be mixed. Volume is read above this test, so its ramp keeps up even while the channel is
        // skipped.
        if ((!fedL && !fedR) || (silentL && silentR) || (g0 == 0.0f && d == 0.0f))
        {
            continue;
        }

        const bool bothSides = fedL && fedR;
        const SideFactors from = FactorsOf(inBalance[j].PreviousFirstReadAware(), bothSides);
        const SideFactors to = FactorsOf(inBalance[j].Read(), bothSides);
        // A silent side adds nothing, so it is left out.
        if (bothSides)
        {
            if (!silentL)
            {
                AddSide(left, inL, from.left, to.left, g0, d, n, frames);
            }
            if (!silentR)
            {
                AddSide(right, inR, from.right, to.right, g0, d, n, frames);
            }
        }
        else
        {
            // Exactly one side is fed here, as channels with neither were skipped above.
            const HybridInputBuffer& mono = fedL ? inL : inR;
            AddSide(left, mono, from.left, to.left, g0, d, n, frames);
            AddSide(right, mono, from.right, to.right, g0, d, n, frames);
        }
    }

    const float level0 = LevelGain(inOutputLevel.PreviousFirstReadAware());
    const float level1 = LevelGain(inOutputLevel.Read());
    const float levelStep = (level1 - level0) / n;
    for (std::size_t k = 0; k < frames; ++k)
    {
        // The level gain moves linearly between its ends: a control going from 0 to 1 over 4
        // frames gives 1, 1.25, 1.5, 1.75.
        const float level = level0 + static_cast<float>(k) * levelStep;
        outMixL.samples[k] = left[k] * level;
        outMixR.samples[k] = right[k] * level;
    }
    outMixL.MarkWritten();
    outMixR.MarkWritten();
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs, bool Balance>
void StereoMixer<N, Bipolar, ChannelOutputs, Balance>::ProcessFirstFrame() noexcept
{
    // This path uses current readings without a ramp, so sample 0 takes a new setting at once,
    // where ProcessFrames would start from the old one.
    const float level = LevelGain(inOutputLevel.Read());
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t j = 0; j < N; ++j)
    {
        const float g = Gain(inVolume[j].Read());
        const bool fedL = IsFed(inSignalL[j]);
        const bool fedR = IsFed(inSignalR[j]);
        const bool bothSides = fedL && fedR;
        const SideFactors f = FactorsOf(inBalance[j].Read(), bothSides);
        float sL;
        float sR;
        if (bothSides)
        {
            sL = FirstValue(inSignalL[j]);
            sR = FirstValue(inSignalR[j]);
        }
        else
        {
            // There is no skip test on this path, so a channel with neither side fed reads its
            // right input here.
            sL = sR = FirstValue(fedL ? inSignalL[j] : inSignalR[j]);
        }
        left += LimitContribution(sL * f.left * g);
        right += LimitContribution(sR * f.right * g);
    }
    outMixL.samples[0] = level * left;
    outMixL.MarkWritten();
    outMixR.samples[0] = level * right;
    outMixR.MarkWritten();
}

template class StereoMixer<5, false, false, true>;

} // namespace nd4
