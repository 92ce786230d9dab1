/*
 * Filters up to two audio channels with one shared set of coefficients. ProcessBlock refreshes the
 * coefficients when a control changes, lists the connected channels as lanes and picks the slope;
 * FilterLanes then chooses between one fixed section and one section per frame, and Filter runs
 * the sample loop. Response, slope and lane count are template arguments, so those choices are
 * made outside the loop. Integrator states live in per-channel members between blocks and in local
 * sample vectors during one.
 */
#include "duredod4/modules/micro_filter.h"

#include <cmath>
#include <type_traits>

#include "duredod4/blocks/cv_change.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/exponential_gain.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/float_lanes.h"
#include "duredod4/blocks/linear_fm_cutoff.h"
#include "duredod4/blocks/tpt_svf_section.h"

namespace nd4
{

namespace
{

constexpr float kLedOn = 10.0f;
constexpr float kClipLevel = 50.0f;
constexpr float kInputGuard = 1e-22f;
constexpr float kLowestCutoffHz = 0.01f;
constexpr float kHighestCutoffHz = 22000.0f;
/** The static cutoff stays a little further from half the rate than the modulated one needs to. */
constexpr float kStaticRateCeiling = 0.49f;
constexpr float kLowestQ = 0.01f;
constexpr float kHighestQ = 100.0f;
constexpr float kDefaultCutoff = 1.0f;
constexpr float kDefaultSlope = 1.0f;

int SlopeIndex(float value, int lowest) noexcept
{
    return static_cast<int>(
        std::floor(LimitTo(NumberOr(value, kDefaultSlope), static_cast<float>(lowest), 2.0f) + 0.5f));
}

/** The response's output of one state-variable step. */
template <MicroResponse Response, typename Sample>
Sample Pick(const TptSvfSection::Outputs<Sample>& o, float k) noexcept
{
    // One step yields low, band and high together, so the response is only a choice of mix and
    // needs no state of its own. Only the all-pass uses k.
    if constexpr (Response == MicroResponse::lowPass)
        return o.low;
    else if constexpr (Response == MicroResponse::highPass)
        return o.high;
    else if constexpr (Response == MicroResponse::bandPass)
        return o.band;
    else if constexpr (Response == MicroResponse::notch)
        return o.low + o.high;
    else
        return o.low - k * o.band + o.high;
}

/** One-pole with a trapezoidal integrator: l = (g x + s) / (1 + g), then s += 2 g (x - l), which is 2 l - s. */
struct OnePoleSection
{
    float g = 0.0f; ///< half the integrator gain
    float d = 1.0f; ///< 1 / (1 + g)

    // The unnamed second argument is the damping, which a one-pole has no use for; taking it lets
    // callers build either section type with the same call. Storing d saves a division per sample.
    static OnePoleSection For(float integratorGain, float) noexcept
    {
        const float half = 0.5f * integratorGain;
        return {half, 1.0f / (1.0f + half)};
    }

    // With an integrator gain of 1, g is 0.5 and d 2/3: an input of 1 from rest gives l = 1/3 and
    // state 2/3, and the next 1 gives l = 7/9. The last branch is the all-pass, x for steady input
    // and nearing -x for high frequencies; band-pass and notch never get here, since ProcessBlock
    // uses slope 0 only where kHasOnePole holds.
    template <MicroResponse Response, typename Sample>
    Sample Tick(Sample x, Sample& state) const noexcept
    {
        const Sample l = (g * x + state) * d;
        state = l + l - state;
        if constexpr (Response == MicroResponse::lowPass)
            return l;
        else if constexpr (Response == MicroResponse::highPass)
            return x - l;
        else
            return l + l - x;
    }
};

/** The one-pole for slope 0, the state-variable section for the others. */
template <int Slope>
using SectionFor = std::conditional_t<Slope == 0, OnePoleSection, TptSvfSection>;

} // namespace

// The static cutoff and gain are the centre the FM moves around, passed with the rate they were
// computed for. Damping is not modulated.
template <std::size_t Channels, MicroResponse Response>
template <typename Section>
void MicroFilter<Channels, Response>::FillSections(Section* sections, std::size_t frames) const noexcept
{
    const LinearFmCutoff fm(_cutoffHz, _integratorGain, _coefficientRate);
    const float* modulation = inFM.Samples();
    for (std::size_t j = 0; j < frames; ++j)
    {
        sections[j] = Section::For(fm.GainAt(modulation[j]), _damping);
    }
}

// Loads the listed channels' states into vector locals, runs the block, and stores them back to
// the same channels. States of unlisted channels are left alone.
template <std::size_t Channels, MicroResponse Response>
template <int Slope, bool PerFrame, std::size_t Lanes, typename Section>
bool MicroFilter<Channels, Response>::Filter(const std::size_t* lanes, const Section* sections, std::size_t frames,
                                             float gainStart, float gainStep) noexcept
{
    // The lanes are the channels of one sample vector: they share every coefficient, so they run as one.
    using Sample = typename FloatLanes<Lanes>::type;
    const float* in[Lanes];
    float* out[Lanes];
    Sample low1{};
    Sample band1{};
    Sample low2{};
    Sample band2{};
    for (std::size_t n = 0; n < Lanes; ++n)
    {
        const std::size_t c = lanes[n];
        in[n] = inAudio[c].Samples();
        out[n] = outAudio[c].samples;
        SetLane(low1, n, _stage1Low[c]);
        SetLane(band1, n, _stage1Band[c]);
        SetLane(low2, n, _stage2Low[c]);
        SetLane(band2, n, _stage2Band[c]);
    }
    bool clipped = false;
    for (std::size_t j = 0; j < frames; ++j)
    {
        // Without FM, sections points to a single object, so only index 0 may be read.
        const Section& section = sections[PerFrame ? j : 0];
        Sample x{};
        for (std::size_t n = 0; n < Lanes; ++n)
        {
            SetLane(x, n, in[n][j] + kInputGuard);
        }
        Sample y;
        if constexpr (Slope == 0)
        {
            y = section.template Tick<Response>(x, low1);
        }
        else
        {
            y = Pick<Response>(section.Tick(x, low1, band1), section.k);
            if constexpr (Slope == 2)
            {
                // The second stage filters the first one's chosen response, not its raw input, and
                // shares its coefficients.
                y = Pick<Response>(section.Tick(y, low2, band2), section.k);
            }
        }
        // The ramp stops one step short of the end value, where the next block starts: from 1 to 2
        // over 4 frames gives 1, 1.25, 1.5, 1.75.
        const float gain = gainStart + static_cast<float>(j) * gainStep;
        for (std::size_t n = 0; n < Lanes; ++n)
        {
            const float sample = Lane(y, n);
            // The negated test also catches NaN, for which both comparisons are false. Clipping is
            // judged before the trim, so a gain of 2 can still send out 100.
            clipped |= !(sample <= kClipLevel && sample >= -kClipLevel);
            out[n][j] = LimitTo(sample, -kClipLevel, kClipLevel) * gain;
        }
    }
    for (std::size_t n = 0; n < Lanes; ++n)
    {
        const std::size_t c = lanes[n];
        _stage1Low[c] = Lane(low1, n);
        _stage1Band[c] = Lane(band1, n);
        _stage2Low[c] = Lane(low2, n);
        _stage2Band[c] = Lane(band2, n);
        outAudio[c].MarkWritten();
    }
    return clipped;
}

// Needs laneCount to be 1 or 2; ProcessBlock skips the call when no channel is connected.
template <std::size_t Channels, MicroResponse Response>
template <int Slope>
bool MicroFilter<Channels, Response>::FilterLanes(const std::size_t* lanes, std::size_t laneCount, std::size_t frames,
                                                  float gainStart, float gainStep) noexcept
{
    // Without modulation every frame shares one section; with it, each frame's section is computed once for all
    // channels.
    using Section = SectionFor<Slope>;
    if (inFM.IsSilent(frames))
    {
        const Section fixed = Section::For(_integratorGain, _damping);
        return laneCount == 2 ? Filter<Slope, false, 2>(lanes, &fixed, frames, gainStart, gainStep)
                              : Filter<Slope, false, 1>(lanes, &fixed, frames, gainStart, gainStep);
    }
    // Sized for the largest block, so frames must not exceed kAudioBufferSize.
    Section perFrame[kAudioBufferSize];
    FillSections(perFrame, frames);
    return laneCount == 2 ? Filter<Slope, true, 2>(lanes, perFrame, frames, gainStart, gainStep)
                          : Filter<Slope, true, 1>(lanes, perFrame, frames, gainStart, gainStep);
}

template <std::size_t Channels, MicroResponse Response>
void MicroFilter<Channels, Response>::ProcessBlock(std::size_t frames) noexcept
{
    bool clearState = HasChanged(inSlope);
    if (!clearState && this->resetPending)
    {
        this->resetPending = false;
        clearState = true;
    }
    // A cleared state also forces new coefficients, because the slope decides whether Q is rooted:
    // going from slope 1 to 2 without this would keep the single-section damping.
    const bool recompute = HasChanged(inCutoff) || HasChanged(inQ) || clearState;

    const float cutoffHz = PitchToHz(NumberOr(inCutoff.Read(), kDefaultCutoff));
    // The lower limit also keeps the damping 1 / q finite: an exponent of 3 gives Q 8, and -10
    // gives 0.01 instead of about 0.001.
    float q = LimitTo(std::exp2(NumberOr(inQ.Read(), 0.0f)), kLowestQ, kHighestQ);
    const int slope = SlopeIndex(inSlope.Read(), kLowestSlope);
    const float gainStart = GainFromExponent(NumberOr(inOutputTrim.PreviousFirstReadAware(), 0.0f));
    const float gainEnd = GainFromExponent(NumberOr(inOutputTrim.Read(), 0.0f));
    const float gainStep = frames > 0 ? (gainEnd - gainStart) / static_cast<float>(frames) : 0.0f;

    if (recompute)
    {
        const float rate = this->sampleRate;
        // At 44.1 kHz the ceiling is 21609 Hz; at 48 kHz 0.49 x rate is 23520, so 22000 applies.
        const float top = kStaticRateCeiling * rate < kHighestCutoffHz ? kStaticRateCeiling * rate : kHighestCutoffHz;
        if (slope == 2)
        {
            // A set Q of 4 becomes 2 per stage, and the two stages' gains at the cutoff multiply
            // back to 4.
            q = std::sqrt(q);
        }
        _coefficientRate = rate;
        _cutoffHz = LimitTo(cutoffHz, kLowestCutoffHz, top);
        _integratorGain = TptIntegratorGain(_cutoffHz, rate);
        _damping = 1.0f / q;
    }
    if (clearState)
    {
        for (std::size_t c = 0; c < Channels; ++c)
        {
            _stage1Low[c] = _stage1Band[c] = _stage2Low[c] = _stage2Band[c] = 0.0f;
        }
    }

    // Connected channels are packed to the front: with only the second one connected, lanes[0] is
    // 1 and laneCount is 1.
    std::size_t lanes[Channels];
    std::size_t laneCount = 0;
    for (std::size_t c = 0; c < Channels; ++c)
    {
        if (inAudio[c].IsAudioConnected())
        {
            lanes[laneCount++] = c;
            continue;
        }
        // Nothing to filter: reconnecting starts from rest.
        _stage1Low[c] = _stage1Band[c] = _stage2Low[c] = _stage2Band[c] = 0.0f;
        outAudio[c].WriteSilence(frames);
    }

    bool clipped = false;
    if (laneCount > 0)
    {
        switch (slope)
        {
        case 0:
            // For band-pass and notch this case is empty and not reached, as SlopeIndex returns at
            // least 1.
            if constexpr (kHasOnePole)
            {
                clipped = FilterLanes<0>(lanes, laneCount, frames, gainStart, gainStep);
            }
            break;
        case 1:
            clipped = FilterLanes<1>(lanes, laneCount, frames, gainStart, gainStep);
            break;
        default:
            clipped = FilterLanes<2>(lanes, laneCount, frames, gainStart, gainStep);
            break;
        }
    }

    // Runs after the filtering, so the copy includes clamp and trim and replaces the silence
    // written above. The second channel's own state stays zero.
    if (_copyMonoToSecondChannel && inAudio[0].IsAudioConnected() && !inAudio[1].IsAudioConnected())
    {
        for (std::size_t j = 0; j < frames; ++j)
        {
            outAudio[1].samples[j] = outAudio[0].samples[j];
        }
        outAudio[1].MarkWritten();
    }

    UpdateSlopeLeds(slope);
    outClipLed.Update(clipped ? kLedOn : 0.0f);
}

template <std::size_t Channels, MicroResponse Response>
void MicroFilter<Channels, Response>::ProcessAlternateBlock(std::size_t) noexcept
{
    outClipLed.Update(0.0f);
    UpdateSlopeLeds(SlopeIndex(inSlope.Read(), 0));
}

template <std::size_t Channels, MicroResponse Response>
void MicroFilter<Channels, Response>::UpdateSlopeLeds(int slope) noexcept
{
    outSlope6Led.Update(slope == 0 ? kLedOn : 0.0f);
    outSlope12Led.Update(slope == 1 ? kLedOn : 0.0f);
    outSlope24Led.Update(slope == 2 ? kLedOn : 0.0f);
}

// The member definitions are visible only here, so another response or channel count needs an
// instantiation in this list and a matching extern declaration in the header.
template class MicroFilter<2, MicroResponse::lowPass>;
template class MicroFilter<2, MicroResponse::highPass>;
template class MicroFilter<2, MicroResponse::bandPass>;
template class MicroFilter<2, MicroResponse::notch>;
template class MicroFilter<2, MicroResponse::allPass>;

} // namespace nd4
